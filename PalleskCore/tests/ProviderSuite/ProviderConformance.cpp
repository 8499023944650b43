/*
 * Holds file system providers to one shared contract: the tests run for each instantiated target,
 * with a provider and a test folder made anew for every test. Where providers may differ, the
 * target's feature flags choose the expected outcome, so a wrong flag fails a test or leaves a
 * check out. Paths are built below the test folder, which is removed afterwards. Contents are
 * mostly set up with writeFile and checked with readFile, so many tests also depend on the
 * provider's writers and read streams working.
 */
#include "ProviderConformance.h"

#include "AvailableName.h"
#include "CancellationToken.h"
#include "Error.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace Pallesk::Testing {

using Kind = FileSystemProviderError::Kind;

// The target's name becomes part of the test name unchanged, so it must be unique among the
// targets and hold only characters that googletest accepts: ASCII letters, digits and underscores.
std::string providerSuiteTargetName(const ::testing::TestParamInfo<ProviderSuiteTarget>& info)
{
    return info.param.name;
}

// Returns the caught error even when its kind is wrong, so the caller can go on to check the
// description. When no provider error arrives, the failure is recorded and a placeholder error is
// returned; a description check after it then fails as well. The provider handler stands first
// because the first matching handler wins.
FileSystemProviderError expectProviderError(const std::function<void()>& work, Kind kind)
{
    try {
        work();
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(int(error.kind()), int(kind)) << error.description().toStdString();
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected a provider error, got: " << other.what();
        return FileSystemProviderError::operationFailed({}, {});
    }
    ADD_FAILURE() << "expected a provider error, nothing was thrown";
    return FileSystemProviderError::operationFailed({}, {});
}

// For cases where providers may refuse for different reasons: the kind is left open, but an
// exception of another type, or none, is still a failure.
void expectAnyProviderError(const std::function<void()>& work)
{
    try {
        work();
    } catch (const FileSystemProviderError&) {
        return;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected a provider error, got: " << other.what();
        return;
    }
    ADD_FAILURE() << "expected a provider error, nothing was thrown";
}

void ProviderConformance::SetUp()
{
    provider = GetParam().makeProvider();
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
    // provider and the folder before it uses them.
    ASSERT_TRUE(provider);
    folder = GetParam().makeTestFolder(*provider);
}

void ProviderConformance::TearDown()
{
    if (!provider || folder.isEmpty())
        return;
    // A failed removal is reported as a test failure instead of letting the exception leave
    // TearDown. A target may bring its own way to remove the folder; otherwise the provider's
    // deleteItem has to manage it, contents included.
    try {
        if (GetParam().removeTestFolder)
            GetParam().removeTestFolder(*provider, folder);
        else
            provider->deleteItem(folder);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "removing the test folder failed: " << error.what();
    }
}

// Relative paths may have several components, such as "tree/a/b/c"; the result lies below the
// folder of the current test.
QString ProviderConformance::at(const QString& relativePath) const
{
    return ProviderPath::joinRelative(folder, relativePath);
}

void PrintTo(const ProviderSuiteTarget& target, std::ostream* stream)
{
    *stream << target.name;
}

// 251 letters and the four characters of ".txt" make 255, the longest file name that common Linux
// file systems take. The letters are ASCII, so characters and bytes count the same.
QString providerSuiteLongName()
{
    return QString(251, QLatin1Char('n')) + QStringLiteral(".txt");
}

// Climbs until it meets the test folder or an existing item, then creates the missing folders on
// the way back down, outermost first. This order also suits providers that refuse a folder whose
// parent is missing. A path without a parent falls back to the test folder, which ends the
// recursion.
void ProviderConformance::makeFolders(const QString& path)
{
    if (path == folder || provider->existingItem(path))
        return;
    makeFolders(ProviderPath::parent(path).value_or(folder));
    provider->createFolder(path);
}

// Creates missing parent folders first, so tests can name deep paths directly. Empty contents skip
// the loop, and finish alone must then produce an empty file. Without finish the writer would
// count as abandoned and leave no file.
void ProviderConformance::writeFile(const QString& path, const QByteArray& contents)
{
    makeFolders(ProviderPath::parent(path).value_or(folder));
    auto writer = provider->makeWriter(path);
    // Written in pieces, as transfers do.
    for (qsizetype offset = 0; offset < contents.size(); offset += 300000)
        writer->write(contents.mid(offset, 300000));
    writer->finish();
}

// Reads until next answers no chunk; an empty chunk does not end the loop. The chunk sizes are
// collected only when the caller passes a list.
QByteArray ProviderConformance::readFile(const QString& path, QList<qsizetype>* chunkSizes)
{
    QByteArray contents;
    auto stream = provider->readContents(path);
    while (auto chunk = stream->next()) {
        if (chunkSizes)
            chunkSizes->append(chunk->size());
        contents.append(*chunk);
    }
    return contents;
}

QStringList ProviderConformance::names(const QString& folderPath)
{
    QStringList result;
    for (const auto& item : provider->contentsOfFolder(folderPath))
        result.append(item.name);
    // Sorted because the contract fixes no listing order, which lets tests compare the names with
    // a plain list.
    result.sort();
    return result;
}

namespace {

// The first term repeats every 256 bytes, and the second shifts the values by one with each
// 4096-byte block: byte 0 is 0 and byte 4096 is 1. A swapped, lost or repeated block therefore
// shows up in a comparison, which a constant fill would hide.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

// The pointer refers into the given list, so it may be dereferenced only while that list lives and
// is unchanged. A null result means that no item has the name.
const FileItem* findItem(const QList<FileItem>& items, const QString& name)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const FileItem& item) { return item.name == name; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

// Without this, googletest reports a failure in a program that links these tests but instantiates
// no target for them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ProviderConformance);

TEST_P(ProviderConformance, ListingHoldsEveryEntryWithItsKindAndPath)
{
    writeFile(at("a.txt"), "abc");
    writeFile(at(".hidden"), {});
    provider->createFolder(at("sub"));

    const auto items = provider->contentsOfFolder(folder);
    ASSERT_EQ(items.size(), 3);
    const auto* file = findItem(items, "a.txt");
    const auto* hidden = findItem(items, ".hidden");
    const auto* sub = findItem(items, "sub");
    // Must be fatal, since the checks below dereference all three pointers.
    ASSERT_TRUE(file && hidden && sub);
    EXPECT_EQ(file->path, at("a.txt"));
    EXPECT_FALSE(file->isDirectory);
    EXPECT_EQ(file->sizeInBytes, 3);
    EXPECT_TRUE(hidden->isHidden);
    EXPECT_FALSE(file->isHidden);
    EXPECT_TRUE(sub->isDirectory);
    EXPECT_TRUE(sub->isFolder());
    EXPECT_EQ(sub->path, at("sub"));
    // A trailing "/" names the same folder.
    EXPECT_EQ(names(folder + QStringLiteral("/")), names(folder));
}

TEST_P(ProviderConformance, MissingItemsAreNotFoundAndExistingItemAnswersAbsent)
{
    writeFile(at("present"), "12345");
    const auto missing = at("missing");

    // Some providers cannot tell a missing folder from an empty one when listing. Looking up,
    // reading or deleting the missing item must still fail below.
    if (GetParam().features.listsMissingFolderAsEmpty) {
        EXPECT_TRUE(provider->contentsOfFolder(missing).isEmpty());
    } else {
        const auto listingError =
            expectProviderError([&] { (void)provider->contentsOfFolder(missing); }, Kind::notFound);
        EXPECT_EQ(listingError.description(), QStringLiteral("“missing” couldn’t be found."));
    }
    expectProviderError([&] { (void)provider->item(missing); }, Kind::notFound);
    expectProviderError([&] { (void)provider->readContents(missing); }, Kind::notFound);
    expectProviderError([&] { provider->deleteItem(missing); }, Kind::notFound);
    EXPECT_FALSE(provider->existingItem(missing).has_value());

    const auto item = provider->existingItem(at("present"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->name, QStringLiteral("present"));
    EXPECT_EQ(item->path, at("present"));
    EXPECT_EQ(item->sizeInBytes, 5);
    EXPECT_FALSE(item->isDirectory);
}

TEST_P(ProviderConformance, CreateFolderMakesOneFolder)
{
    provider->createFolder(at("made"));
    const auto made = provider->item(at("made"));
    EXPECT_TRUE(made.isDirectory);
    EXPECT_TRUE(provider->contentsOfFolder(at("made")).isEmpty());
    const auto& features = GetParam().features;
    if (features.createFolderRefusesExisting) {
        const auto error =
            expectProviderError([&] { provider->createFolder(at("made")); }, Kind::alreadyExists);
        EXPECT_EQ(error.description(), QStringLiteral("An item named “made” already exists."));
    } else {
        // Where an existing folder is not refused, a second creation must succeed quietly and
        // leave a folder in place.
        provider->createFolder(at("made"));
        EXPECT_TRUE(provider->item(at("made")).isDirectory);
    }
    if (features.createFolderChecksParent) {
        expectProviderError([&] { provider->createFolder(at("missing/inner")); }, Kind::notFound);
        // The refused call must not have created the outer folder on its way to failing.
        EXPECT_FALSE(provider->existingItem(at("missing")));
    } else {
        provider->createFolder(at("missing/inner"));
        EXPECT_TRUE(provider->item(at("missing/inner")).isDirectory);
    }
}

TEST_P(ProviderConformance, CopyDuplicatesFilesAndFoldersWithProgress)
{
    // 1500000 bytes reach the writer in five pieces, and the large file gives a provider room to
    // report progress more than once.
    const auto big = pattern(1500000);
    writeFile(at("tree/one"), big);
    writeFile(at("tree/deeper/two"), "22");
    writeFile(at("single"), "single file");

    provider->copyItem(at("single"), at("single copy"));
    EXPECT_EQ(readFile(at("single copy")), QByteArray("single file"));
    EXPECT_EQ(readFile(at("single")), QByteArray("single file"));

    QList<CopyProgress> reports;
    provider->copyItem(at("tree"), at("tree copy"),
                       [&](const CopyProgress& progress) { reports.append(progress); });
    EXPECT_EQ(readFile(at("tree copy/one")), big);
    EXPECT_EQ(readFile(at("tree copy/deeper/two")), QByteArray("22"));
    EXPECT_EQ(names(at("tree copy")), names(at("tree")));
    if (GetParam().features.reportsCopyProgress) {
        ASSERT_FALSE(reports.isEmpty());
        // Files alone are counted, not folders: 1500000 bytes of "one" and 2 bytes of "two" make
        // 1500002 bytes in 2 files. The last report must hold the full totals, and the byte count
        // may stand still between reports but never fall.
        EXPECT_EQ(reports.last().copiedBytes, big.size() + 2);
        EXPECT_EQ(reports.last().copiedFiles, 2);
        for (qsizetype i = 1; i < reports.size(); ++i)
            EXPECT_GE(reports[i].copiedBytes, reports[i - 1].copiedBytes);
    }
}

// Copy and move have separate flags, as a provider may replace in one and refuse in the other. The
// copy aims at "target" and the move at "kept", so the outcome of the first cannot disturb the
// second.
TEST_P(ProviderConformance, CopyAndMoveReplaceOnlyWhereTheProviderDoes)
{
    writeFile(at("source"), "new");
    writeFile(at("target"), "old");
    writeFile(at("kept"), "kept");

    if (GetParam().features.copyReplacesExistingTarget) {
        provider->copyItem(at("source"), at("target"));
        EXPECT_EQ(readFile(at("target")), QByteArray("new"));
    } else {
        expectProviderError([&] { provider->copyItem(at("source"), at("target")); }, Kind::alreadyExists);
        EXPECT_EQ(readFile(at("target")), QByteArray("old"));
    }
    if (GetParam().features.moveReplacesExistingTarget) {
        provider->moveItem(at("source"), at("kept"));
        EXPECT_EQ(readFile(at("kept")), QByteArray("new"));
        EXPECT_FALSE(provider->existingItem(at("source")));
        // The source is gone after a replacing move, so the checks for a refused move below no
        // longer apply.
        return;
    }
    const auto error =
        expectProviderError([&] { provider->moveItem(at("source"), at("kept")); }, Kind::alreadyExists);
    EXPECT_EQ(error.description(), QStringLiteral("An item named “kept” already exists."));
    EXPECT_EQ(readFile(at("kept")), QByteArray("kept"));
    EXPECT_EQ(readFile(at("source")), QByteArray("new"));
}

TEST_P(ProviderConformance, MoveRenamesAndMovesIntoFolders)
{
    writeFile(at("file"), "moved");
    writeFile(at("folder/inside"), "x");
    provider->createFolder(at("target"));

    provider->moveItem(at("file"), at("renamed"));
    EXPECT_FALSE(provider->existingItem(at("file")));
    EXPECT_EQ(readFile(at("renamed")), QByteArray("moved"));

    provider->moveItem(at("renamed"), at("target/renamed"));
    EXPECT_EQ(readFile(at("target/renamed")), QByteArray("moved"));

    provider->moveItem(at("folder"), at("target/folder"));
    EXPECT_FALSE(provider->existingItem(at("folder")));
    EXPECT_EQ(readFile(at("target/folder/inside")), QByteArray("x"));
    // One listing shows that none of the moves left an item under its old name.
    EXPECT_EQ(names(folder), QStringList{QStringLiteral("target")});
}

TEST_P(ProviderConformance, DeleteRemovesFilesAndWholeFolders)
{
    writeFile(at("file"), "x");
    writeFile(at("tree/a/b/c"), "deep");
    writeFile(at("tree/d"), "d");

    provider->deleteItem(at("file"));
    provider->deleteItem(at("tree"));
    EXPECT_TRUE(provider->contentsOfFolder(folder).isEmpty());
}

TEST_P(ProviderConformance, TrashTakesTheItemAway)
{
    // The provider's own answer must agree with the target's flag; otherwise a provider that lost
    // its trash support would pass by skipping the rest.
    ASSERT_EQ(provider->supportsTrash(), GetParam().features.hasTrash);
    if (!GetParam().features.hasTrash)
        return;
    writeFile(at("doomed"), "bye");
    const auto trashed = provider->moveToTrash(at("doomed"));
    EXPECT_FALSE(trashed.isEmpty());
    EXPECT_FALSE(provider->existingItem(at("doomed")));
}

TEST_P(ProviderConformance, ReadStreamsYieldTheBytesInOrder)
{
    // 2621440 bytes are 2.5 MiB, enough for a provider to split the file. The number and size of
    // the chunks are left open; only their joined bytes must match.
    const auto contents = pattern(2621440);
    writeFile(at("big"), contents);
    writeFile(at("empty"), {});

    QList<qsizetype> chunks;
    EXPECT_EQ(readFile(at("big"), &chunks), contents);
    EXPECT_GE(chunks.size(), 1);
    auto empty = provider->readContents(at("empty"));
    const auto first = empty->next();
    // An empty file may end the stream at once or yield one empty chunk first.
    EXPECT_TRUE(!first || first->isEmpty());
}

TEST_P(ProviderConformance, WritersMakeWholeFilesOrNone)
{
    writeFile(at("written"), "whole");
    EXPECT_EQ(readFile(at("written")), QByteArray("whole"));

    {
        auto writer = provider->makeWriter(at("cancelled"));
        writer->write("partial");
        writer->cancel();
    }
    {
        // Here neither finish nor cancel is called: leaving the scope destroys the writer, which
        // must discard the partial data by itself. The block ends before the listing below so that
        // this has already happened.
        auto writer = provider->makeWriter(at("abandoned"));
        writer->write("partial");
    }
    // Cancelled and abandoned writers leave nothing behind, not even a hidden temporary file.
    EXPECT_EQ(names(folder), QStringList{QStringLiteral("written")});

    // Other providers may lose the old contents when a replacement is cancelled, so this is
    // checked only where the target promises to keep them.
    if (GetParam().features.keepsOriginalOnCancelledReplace) {
        auto writer = provider->makeWriter(at("written"));
        writer->write("replacement that is never finished");
        writer->cancel();
        EXPECT_EQ(readFile(at("written")), QByteArray("whole"));
    }
    // The size is announced before any data, and the four bytes written match it exactly.
    auto sized = provider->makeSizedWriter(at("sized"), 4);
    sized->write("four");
    sized->finish();
    EXPECT_EQ(readFile(at("sized")), QByteArray("four"));
}

TEST_P(ProviderConformance, NewEmptyFilesNeverReplaceATakenName)
{
    // Returns the path that was finally created, which differs from the requested one when the
    // name is taken.
    const auto createNamed = [&](const QString& name) {
        return FileNaming::createWithAvailableName(
            name, folder, true, [&](const QString& path) { provider->createEmptyFile(path); });
    };
    EXPECT_EQ(createNamed(QStringLiteral("plain.txt")), at("plain.txt"));
    EXPECT_EQ(readFile(at("plain.txt")), QByteArray());
    EXPECT_EQ(provider->item(at("plain.txt")).sizeInBytes.value_or(-1), 0);

    writeFile(at("untitled.txt"), "someone else's file");
    // The refusal matters for the next step: with "untitled.txt" taken, the helper settles on
    // "untitled 2.txt", the number going before the extension, and the other file keeps its
    // contents.
    expectProviderError([&] { provider->createEmptyFile(at("untitled.txt")); }, Kind::alreadyExists);
    EXPECT_EQ(createNamed(QStringLiteral("untitled.txt")), at("untitled 2.txt"));
    EXPECT_EQ(readFile(at("untitled.txt")), QByteArray("someone else's file"));
    EXPECT_EQ(readFile(at("untitled 2.txt")), QByteArray());
}

TEST_P(ProviderConformance, CreatorsRacingForOneNameEachEndWithANameOfTheirOwn)
{
    const auto& features = GetParam().features;
    if (!features.createsFilesExclusively)
        GTEST_SKIP()
            << (features.notExclusiveReason.empty()
                    ? "new files are made by probing the name and then writing it, so creators racing "
                      "for one name can both get it"
                    : features.notExclusiveReason);
    // The threads share one provider and one folder and all ask for the same name. The mutex
    // guards only the list of results, so the creations themselves are free to overlap.
    constexpr int creators = 6;
    std::mutex lock;
    QStringList created;
    std::vector<std::thread> threads;
    for (int i = 0; i < creators; ++i) {
        threads.emplace_back([&] {
            try {
                const auto path = FileNaming::createWithAvailableName(
                    QStringLiteral("raced.txt"), folder, true,
                    [&](const QString& path) { provider->createEmptyFile(path); });
                const std::lock_guard guard(lock);
                created.append(path);
            } catch (const std::exception& error) {
                const std::lock_guard guard(lock);
                ADD_FAILURE() << error.what();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The set drops duplicates, so two creators given the same path, or one that failed, make it
    // smaller than six.
    EXPECT_EQ(QSet<QString>(created.begin(), created.end()).size(), creators)
        << created.join(u' ').toStdString();
}

TEST_P(ProviderConformance, TheWalkDeliversEveryVisibleItemBreadthFirstOrByPage)
{
    writeFile(at("A/f"), "f");
    writeFile(at("A/g"), "g");
    writeFile(at("A/B/D/deep"), "d");
    makeFolders(at("A/C"));
    writeFile(at("A/.hidden/inside"), "never delivered");

    // Sorts the names within a batch but keeps the batches in the order they came, because that
    // order is what shows the walk to be breadth first.
    const auto batchesOf = [&](const QString& path) {
        auto stream = provider->searchItems(path);
        QList<QStringList> batches;
        while (auto batch = stream->next()) {
            QStringList batchNames;
            for (const auto& item : *batch)
                batchNames.append(item.name);
            batchNames.sort();
            batches.append(batchNames);
        }
        return batches;
    };
    const auto& features = GetParam().features;
    const auto batches = batchesOf(at("A"));
    if (features.searchDeliversPerPage) {
        // Pages cut across folders: only the whole result is fixed.
        QStringList all;
        for (const auto& batch : batches)
            all += batch;
        all.sort();
        EXPECT_EQ(all, (QStringList{"B", "C", "D", "deep", "f", "g"}));
    } else {
        // One batch belongs to each folder walked: A, then B and C, then D. The empty folder C
        // still delivers a batch, an empty one.
        const QList<QStringList> expected{{"B", "C", "f", "g"}, {"D"}, {}, {"deep"}};
        ASSERT_EQ(batches.size(), 4);
        EXPECT_EQ(batches[0], expected[0]);
        // B and C are listed in listing order, so their batches may come either way round.
        EXPECT_TRUE((batches[1] == expected[1] && batches[2] == expected[2]) ||
                    (batches[1] == expected[2] && batches[2] == expected[1]));
        EXPECT_EQ(batches[3], expected[3]);
    }

    if (features.listsMissingFolderAsEmpty) {
        for (const auto& batch : batchesOf(at("missing")))
            EXPECT_TRUE(batch.isEmpty());
    } else {
        // Starting the walk must not throw; the missing folder is reported by the first call to
        // next.
        auto missing = provider->searchItems(at("missing"));
        expectProviderError([&] { (void)missing->next(); }, Kind::notFound);
    }
}

TEST_P(ProviderConformance, AwkwardNamesWorkEverywhere)
{
    QStringList awkward{QStringLiteral("with space"),          QStringLiteral(" leading space"),
                        QStringLiteral("trailing space "),     QStringLiteral("dots..."),
                        QStringLiteral("quotes'\"`"),          QStringLiteral("ünïcødé ✓"),
                        QStringLiteral("percent%20and#hash?"), providerSuiteLongName()};
    // Line breaks and bytes that are not UTF-8 are tried only where the target says that names may
    // hold any bytes.
    if (GetParam().features.allowsAnyBytesInNames) {
        awkward.append(QStringLiteral("line\nbreak"));
        awkward.append(LocalPath::fromBytes(QByteArray("not utf-8 \xff\xfe")));
    }
    const auto& refused = GetParam().features.refusedNames;
    int index = 0;
    for (const auto& name : awkward) {
        SCOPED_TRACE(LocalPath::displayText(name).toStdString());
        // The file holds its own name as text, so contents that end up under a different name are
        // noticed.
        const auto contents = name.toUtf8();
        // Names listed as renamed are left out altogether, because the checks below look for the
        // exact name.
        if (GetParam().features.renamedNames.contains(name))
            continue;
        if (refused.contains(name)) {
            // The refusal may come at any step of writing, and its kind is open, but the listing
            // must show no trace of the name.
            expectAnyProviderError([&] { writeFile(at(name), contents); });
            EXPECT_FALSE(findItem(provider->contentsOfFolder(folder), name)) << "a refused name was stored";
            continue;
        }
        writeFile(at(name), contents);
        const auto items = provider->contentsOfFolder(folder);
        // Fatal because the next check dereferences the item that was found.
        ASSERT_TRUE(findItem(items, name)) << "not listed";
        EXPECT_EQ(findItem(items, name)->path, at(name));
        EXPECT_EQ(readFile(at(name)), contents);
        const auto renamed = at(QStringLiteral("renamed %1").arg(index++));
        // The move away and the copy back use the awkward name once as a source and once as a
        // target. The plain name carries a counter, and both files are deleted before the next
        // round, so the folder must be empty at the end.
        provider->moveItem(at(name), renamed);
        provider->copyItem(renamed, at(name));
        EXPECT_EQ(readFile(at(name)), contents);
        provider->deleteItem(at(name));
        provider->deleteItem(renamed);
    }
    EXPECT_TRUE(provider->contentsOfFolder(folder).isEmpty());
}

} // namespace Pallesk::Testing
