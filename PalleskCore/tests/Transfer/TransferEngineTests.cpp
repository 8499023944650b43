/*
 * Runs whole transfers through runEngine on real files in a temporary folder, then checks the
 * disk, the progress reports, the conflicts asked and the moves recorded. A request that names one
 * provider twice uses that provider's own copy and move; one that names two providers over the
 * same disk sends the data through writers. Faults set on a test provider throw, pause, cancel or
 * create a file at a chosen operation, which places an event at an exact point of the run. Tests
 * that pause or pace run the engine on a second thread, and the result is read only after that
 * thread is joined.
 */
#include "Error.h"
#include "Eventually.h"
#include "FileSystemProviderError.h"
#include "ManualClock.h"
#include "PartialCopyError.h"
#include "TemporaryFolder.h"
#include "ThreadWatch.h"
#include "TransferError.h"
#include "TransferTestSupport.h"

#include "LocalFileSystemProvider.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using namespace std::chrono_literals;
using Operation = DirectoryTestProvider::Operation;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and with
// providers that carry no faults or counts from another. The helpers take paths relative to that
// folder and make them absolute. Because both providers reach the same files, a transfer between
// them can be set up and checked with plain local reads and writes.
class TransferEngineTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return folder.filePath(relative); }
    // Tests write src/a.txt without making src first, so they rely on missing parent folders being
    // created here. makeFolder is needed only for folders that must exist without a file in them.
    void write(const QString& relative, const QByteArray& contents) const
    {
        writeLocalFile(at(relative), contents);
    }
    [[nodiscard]] QByteArray read(const QString& relative) const { return readLocalFile(at(relative)); }
    // The checks compare whole lists, so they rely on a fixed order by name and on hidden names
    // being included. That is how a forgotten temporary file is noticed.
    [[nodiscard]] QStringList names(const QString& relative) const { return localNames(at(relative)); }
    // The sources are read from `local`. Leaving out the last argument makes `local` the
    // destination as well, which asks for a transfer inside one provider; passing `other` forces
    // one across providers.
    TransferRequest request(TransferKind kind, const QStringList& sources, const QString& destination,
                            const FileSystemProviderPtr& to = {}) const
    {
        QStringList paths;
        for (const auto& source : sources)
            paths.append(at(source));
        return makeRequest(kind, paths, local, at(destination), to ? to : local);
    }

    TemporaryFolder folder;
    std::shared_ptr<DirectoryTestProvider> local =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("local"));
    // Another file system over the same disk.
    std::shared_ptr<DirectoryTestProvider> other =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("other"));
};

// Pairs of (a provider, another file system over the same disk): the test provider, and this computer's own
// provider under two identities.
QList<std::pair<FileSystemProviderPtr, FileSystemProviderPtr>> providerPairs()
{
    QList<std::pair<FileSystemProviderPtr, FileSystemProviderPtr>> pairs{
        {std::make_shared<DirectoryTestProvider>(QStringLiteral("local")),
         std::make_shared<DirectoryTestProvider>(QStringLiteral("other"))}};
    pairs.append({std::make_shared<LocalFileSystemProvider>(QStringLiteral("local")),
                  std::make_shared<LocalFileSystemProvider>(QStringLiteral("local-2"))});
    return pairs;
}

// An error of the engine is kept in the run instead of leaving runEngine, so success has to be
// checked by its absence. A failure here prints the error's text and lets the test go on, so that
// the checks after it still show what happened on disk.
void expectNoThrow(const EngineRun& run)
{
    EXPECT_FALSE(run.error) << run.errorText().toStdString();
}

} // namespace

TEST_F(TransferEngineTest, EmptyRequestFinishesAtOnce)
{
    const auto run = runEngine(request(TransferKind::copy, {}, QStringLiteral(".")));
    expectNoThrow(run);
    // Even with nothing to do there are two reports, and the last must equal a default-constructed
    // progress: without sources, no total and no name may be filled in. ASSERT is used because
    // last() needs a list that isn't empty.
    ASSERT_EQ(run.reports.size(), 2);
    EXPECT_EQ(run.reports.last(), TransferProgress());
    EXPECT_TRUE(run.moves.isEmpty());
}

TEST_F(TransferEngineTest, MissingSourceFailsBeforeAnythingMoves)
{
    write(QStringLiteral("src/a.txt"), "a");
    folder.makeFolder(QStringLiteral("dst"));
    // The source that exists comes first, so an engine that looked up each source just before
    // copying it would already have placed a.txt in dst. No report, an empty dst and no writer
    // opened show together that the sources are looked up before any copying starts.
    const auto run =
        runEngine(request(TransferKind::copy, {QStringLiteral("src/a.txt"), QStringLiteral("src/gone")},
                          QStringLiteral("dst"), other));
    EXPECT_TRUE(isProviderError(run.error, FileSystemProviderError::Kind::notFound));
    EXPECT_TRUE(run.reports.isEmpty());
    EXPECT_TRUE(names(QStringLiteral("dst")).isEmpty());
    EXPECT_EQ(other->count(Operation::makeWriter), 0);
}

TEST_F(TransferEngineTest, FolderIntoItselfIsRefusedOnOneProviderOnly)
{
    folder.makeFolder(QStringLiteral("src/a/sub"));
    folder.makeFolder(QStringLiteral("src/b"));
    folder.makeFolder(QStringLiteral("src/bc"));
    struct Case {
        TransferKind kind;
        QString source, destination;
        bool refused;
    };
    // The destination lies below the source, is the source, or merely begins with the same
    // characters. src/bc starts with src/b but isn't inside it, so the engine has to compare whole
    // path components and not plain string prefixes.
    const Case cases[] = {
        {TransferKind::copy, QStringLiteral("src/a"), QStringLiteral("src/a/sub"), true},
        {TransferKind::move, QStringLiteral("src/a"), QStringLiteral("src/a"), true},
        {TransferKind::copy, QStringLiteral("src/b"), QStringLiteral("src/bc"),
         false}, // a sibling sharing a prefix
    };
    for (const auto& c : cases) {
        const auto run = runEngine(request(c.kind, {c.source}, c.destination));
        if (c.refused) {
            EXPECT_EQ(run.errorText(), QStringLiteral("“a” can’t be copied or moved into itself."))
                << c.destination.toStdString();
        } else {
            expectNoThrow(run);
        }
    }
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("src/bc/b"))));

    // Two servers may hold the same path strings: no such test between them.
    folder.makeFolder(QStringLiteral("A/a"));
    folder.makeFolder(QStringLiteral("B/a/sub"));
    // Each server has its own folder as its root, so /a on the first is A/a on disk and /a/sub on
    // the second is B/a/sub. The path strings alone look like a folder copied into itself, yet the
    // copy is legal and ends up as B/a/sub/a.
    auto serverA =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("A"), at(QStringLiteral("A")), false);
    auto serverB =
        std::make_shared<DirectoryTestProvider>(QStringLiteral("B"), at(QStringLiteral("B")), false);
    const auto run = runEngine(
        makeRequest(TransferKind::copy, {QStringLiteral("/a")}, serverA, QStringLiteral("/a/sub"), serverB));
    expectNoThrow(run);
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("B/a/sub/a"))));
}

TEST_F(TransferEngineTest, CopyIntoItsOwnFolderMakesANumberedCopyWithoutAsking)
{
    struct Case {
        QString item;
        bool isFolder;
        QStringList present;
        QString expected;
    };
    // For a file the number goes before the extension, for a folder after the whole name, so
    // my.folder becomes “my.folder 2” and not “my 2.folder”. In the second case “b 2.txt” is taken
    // already, so the count goes on to 3.
    const Case cases[] = {
        {QStringLiteral("a.txt"), false, {}, QStringLiteral("a 2.txt")},
        {QStringLiteral("b.txt"), false, {QStringLiteral("b 2.txt")}, QStringLiteral("b 3.txt")},
        {QStringLiteral("my.folder"), true, {}, QStringLiteral("my.folder 2")},
    };
    for (const auto& c : cases) {
        // Each case gets a folder of its own, so the files of one can't take a number away from
        // the next. The destination is passed with its trailing slash, and the recorded path must
        // still equal folder plus name.
        const auto base = QStringLiteral("onto-") + c.item + QStringLiteral("/");
        if (c.isFolder)
            write(base + c.item + QStringLiteral("/inside"), "x");
        else
            write(base + c.item, "content");
        for (const auto& name : c.present)
            write(base + name, "taken");
        const auto run = runEngine(request(TransferKind::copy, {base + c.item}, base));
        expectNoThrow(run);
        EXPECT_TRUE(run.conflicts.isEmpty());
        ASSERT_EQ(run.moves.size(), 1);
        EXPECT_EQ(run.moves[0].destinationPath, at(base + c.expected));
        EXPECT_TRUE(QFile::exists(at(base + c.expected))) << c.expected.toStdString();
        for (const auto& name : c.present)
            EXPECT_EQ(read(base + name), "taken");
    }
}

TEST_F(TransferEngineTest, MoveIntoItsOwnFolderDoesNothing)
{
    write(QStringLiteral("src/a.txt"), "a");
    const auto run =
        runEngine(request(TransferKind::move, {QStringLiteral("src/a.txt")}, QStringLiteral("src")));
    expectNoThrow(run);
    // Nothing was moved, so no move may be recorded, but the item still counts as completed;
    // otherwise the progress would end short of its total.
    EXPECT_TRUE(run.moves.isEmpty());
    EXPECT_EQ(run.reports.last().completedItems, 1);
    EXPECT_EQ(names(QStringLiteral("src")), QStringList{QStringLiteral("a.txt")});
}

// "link" leads to "real": link/doc.txt is real/doc.txt itself. A move there with Replace must not take the
// item away under a hidden name; it is a move onto itself, and a copy there a numbered copy. A hard link
// under the same name in another folder is another item and is replaced.
TEST_F(TransferEngineTest, AnItemReachedThroughALinkedFolderIsItself)
{
    auto provider = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    write(QStringLiteral("real/doc.txt"), "doc");
    write(QStringLiteral("real/dir/inside"), "inside");
    ASSERT_TRUE(QFile::link(at(QStringLiteral("real")), at(QStringLiteral("link"))));
    // Replace is the answer on offer although the first two runs must not ask. If the engine took
    // the item for a stranger with the same name, this answer would make it replace the very file
    // it is moving, and the checks on the contents would show the loss.
    EngineOptions replacing;
    replacing.answers = {ConflictResolution::replace};
    const QStringList items{at(QStringLiteral("real/doc.txt")), at(QStringLiteral("real/dir"))};

    const auto move = runEngine(
        makeRequest(TransferKind::move, items, provider, at(QStringLiteral("link")), provider), replacing);
    expectNoThrow(move);
    EXPECT_TRUE(move.conflicts.isEmpty());
    EXPECT_TRUE(move.moves.isEmpty());
    EXPECT_EQ(move.reports.last().completedItems, 2);
    EXPECT_EQ(names(QStringLiteral("real")), (QStringList{QStringLiteral("dir"), QStringLiteral("doc.txt")}));
    EXPECT_EQ(read(QStringLiteral("real/dir/inside")), "inside");

    const auto copy = runEngine(
        makeRequest(TransferKind::copy, items, provider, at(QStringLiteral("link")), provider), replacing);
    expectNoThrow(copy);
    EXPECT_TRUE(copy.conflicts.isEmpty());
    // Writing through “link” lands in “real”, so the numbered copies stand beside their originals
    // there.
    EXPECT_EQ(names(QStringLiteral("real")),
              (QStringList{QStringLiteral("dir"), QStringLiteral("dir 2"), QStringLiteral("doc 2.txt"),
                           QStringLiteral("doc.txt")}));
    EXPECT_EQ(read(QStringLiteral("real/doc.txt")), "doc");

    folder.makeFolder(QStringLiteral("other"));
    ASSERT_EQ(::link(at(QStringLiteral("real/doc.txt")).toLocal8Bit().constData(),
                     at(QStringLiteral("other/doc.txt")).toLocal8Bit().constData()),
              0);
    // Both names lead to one file on disk, so a comparison by file identity alone would take this
    // for a move onto itself and do nothing. The conflict must be asked, and the name in “other”
    // must be gone afterwards. A bare POSIX rename isn't enough for that: between two hard links
    // to the same file it succeeds without doing anything and leaves both names.
    const auto linked = runEngine(makeRequest(TransferKind::move, {at(QStringLiteral("other/doc.txt"))},
                                              provider, at(QStringLiteral("real")), provider),
                                  replacing);
    expectNoThrow(linked);
    EXPECT_EQ(linked.conflicts.size(), 1);
    EXPECT_EQ(names(QStringLiteral("other")), QStringList{});
    EXPECT_EQ(read(QStringLiteral("real/doc.txt")), "doc");
    // Still dir, “dir 2”, “doc 2.txt” and doc.txt: the replacement adds no name and leaves no
    // hidden one.
    EXPECT_EQ(names(QStringLiteral("real")).size(), 4);
}

// A local copy keeps hard links linked and carries their data once; the pre-count counts it once too, so the
// progress runs evenly to its total rather than jumping at the end.
TEST_F(TransferEngineTest, HardLinkedDataCountsOnceInTheTotals)
{
    auto provider = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    write(QStringLiteral("src/t/big"), patternBytes(100000));
    write(QStringLiteral("src/t/small"), "small");
    folder.makeFolder(QStringLiteral("src/t/sub"));
    // One further name lies beside the first and one in a subfolder, so the links have to be
    // recognised across the whole tree and not just within one folder.
    for (const auto* name : {"src/t/second", "src/t/sub/third"})
        ASSERT_EQ(::link(at(QStringLiteral("src/t/big")).toLocal8Bit().constData(),
                         at(QLatin1String(name)).toLocal8Bit().constData()),
                  0);
    folder.makeFolder(QStringLiteral("dst"));
    const auto run = runEngine(makeRequest(TransferKind::copy, {at(QStringLiteral("src/t"))}, provider,
                                           at(QStringLiteral("dst")), provider));
    expectNoThrow(run);
    ASSERT_FALSE(run.reports.isEmpty());
    // The three linked names share 100000 bytes and small adds 5, which gives 100005; counted by
    // name it would be 300005. Files are still counted by name: big, second, third and small make
    // 4.
    EXPECT_EQ(run.reports.first().totalBytes, 100005);
    EXPECT_EQ(run.reports.first().totalFiles, 4);
    EXPECT_EQ(run.reports.last().completedBytes, 100005);
    EXPECT_EQ(read(QStringLiteral("dst/t/sub/third")), patternBytes(100000));
}

TEST_F(TransferEngineTest, EveryConflictAnswerOnEveryRoad)
{
    struct Road {
        const char* what;
        TransferKind kind;
        bool sameProvider;
    };
    // Four roads, three answers and two provider pairs make 24 rounds. Each combination has to end
    // the same way, whether the data is renamed, copied by the provider or carried across.
    const Road roads[] = {{"copy inside", TransferKind::copy, true},
                          {"move inside", TransferKind::move, true},
                          {"copy across", TransferKind::copy, false},
                          {"move across", TransferKind::move, false}};
    const ConflictResolution answers[] = {ConflictResolution::keepBoth, ConflictResolution::replace,
                                          ConflictResolution::skip};
    int round = 0;
    for (const auto& [from, across] : providerPairs()) {
        for (const auto& road : roads) {
            for (const auto answer : answers) {
                // Each round works in a folder of its own, r1, r2 and so on, so the outcome of one
                // answer can't be the starting point of the next.
                const auto base = QStringLiteral("r%1/").arg(++round);
                write(base + QStringLiteral("src/x.txt"), "new");
                write(base + QStringLiteral("src/f/one"), "1");
                write(base + QStringLiteral("dst/x.txt"), "old");
                write(base + QStringLiteral("dst/f/old"), "0");
                EngineOptions options;
                // One answer has to serve both conflicts, the file x.txt and the folder f; the
                // checks below expect both to be settled in the same way.
                options.answers = {answer};
                const QStringList sources{at(base + QStringLiteral("src/x.txt")),
                                          at(base + QStringLiteral("src/f"))};
                const auto run =
                    runEngine(makeRequest(road.kind, sources, from, at(base + QStringLiteral("dst")),
                                          road.sameProvider ? from : across),
                              options);
                const auto context = from->displayName().toStdString() + ", " + road.what + ", answer " +
                                     std::to_string(int(answer));
                expectNoThrow(run);
                // Two conflicts, not three or more: the folder f clashes as one item, and the
                // files inside it aren't asked about one by one. ASSERT guards the indexing that
                // follows.
                ASSERT_EQ(run.conflicts.size(), 2) << context;
                EXPECT_EQ(run.conflicts[0].sourceItem.name, QStringLiteral("x.txt"));
                EXPECT_EQ(run.conflicts[0].existingItem.path, at(base + QStringLiteral("dst/x.txt")));
                EXPECT_EQ(run.conflicts[0].destinationPath, at(base + QStringLiteral("dst/x.txt")));
                // A source disappears only when it was really moved. After a copy, or after a move
                // answered with skip, it must still be in its place.
                const bool moved = road.kind == TransferKind::move && answer != ConflictResolution::skip;
                EXPECT_EQ(QFile::exists(at(base + QStringLiteral("src/x.txt"))), !moved) << context;
                // Completed and total must meet for skipped items too, or a transfer with skips
                // would end with its progress short of the full amount.
                EXPECT_EQ(run.reports.last().completedBytes, run.reports.last().totalBytes) << context;
                EXPECT_EQ(run.reports.last().completedItems, 2) << context;
                switch (answer) {
                case ConflictResolution::keepBoth:
                    EXPECT_EQ(names(base + QStringLiteral("dst")),
                              (QStringList{QStringLiteral("f"), QStringLiteral("f 2"),
                                           QStringLiteral("x 2.txt"), QStringLiteral("x.txt")}))
                        << context;
                    EXPECT_EQ(read(base + QStringLiteral("dst/x.txt")), "old");
                    EXPECT_EQ(read(base + QStringLiteral("dst/x 2.txt")), "new");
                    EXPECT_EQ(read(base + QStringLiteral("dst/f 2/one")), "1");
                    ASSERT_EQ(run.moves.size(), 2);
                    EXPECT_EQ(run.moves[0].destinationPath, at(base + QStringLiteral("dst/x 2.txt")));
                    break;
                case ConflictResolution::replace:
                    EXPECT_EQ(names(base + QStringLiteral("dst")),
                              (QStringList{QStringLiteral("f"), QStringLiteral("x.txt")}))
                        << context;
                    EXPECT_EQ(read(base + QStringLiteral("dst/x.txt")), "new");
                    // Replacing a folder doesn't merge the two: “old” is gone and only the content
                    // of the new folder is left.
                    EXPECT_EQ(names(base + QStringLiteral("dst/f")), QStringList{QStringLiteral("one")});
                    ASSERT_EQ(run.moves.size(), 2);
                    EXPECT_EQ(run.moves[0].destinationPath, at(base + QStringLiteral("dst/x.txt")));
                    break;
                // Of the three answers tried, only skip gets here. Both old items keep their
                // contents and nothing is recorded as moved.
                default:
                    EXPECT_EQ(read(base + QStringLiteral("dst/x.txt")), "old");
                    EXPECT_EQ(names(base + QStringLiteral("dst/f")), QStringList{QStringLiteral("old")});
                    EXPECT_TRUE(run.moves.isEmpty());
                    break;
                }
            }
        }
    }
}

TEST_F(TransferEngineTest, StopOnTheThirdClashLeavesTheRestUntouched)
{
    QStringList sources;
    for (int i = 1; i <= 5; ++i) {
        write(QStringLiteral("src/%1.txt").arg(i), "new");
        write(QStringLiteral("dst/%1.txt").arg(i), "old");
        sources.append(QStringLiteral("src/%1.txt").arg(i));
    }
    EngineOptions options;
    // The answers are used up in order, one for each clash: 1.txt and 2.txt are replaced, and the
    // question about 3.txt ends the run.
    options.answers = {ConflictResolution::replace, ConflictResolution::replace, ConflictResolution::stop};
    const auto run = runEngine(request(TransferKind::copy, sources, QStringLiteral("dst"), other), options);
    // A stop is reported as a cancellation, not as a failure. The two items finished before it
    // stay recorded in moves, so the run still tells what has changed on disk.
    EXPECT_TRUE(run.wasCancelled());
    ASSERT_EQ(run.moves.size(), 2);
    EXPECT_EQ(run.moves[1].sourcePath, at(QStringLiteral("src/2.txt")));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(read(QStringLiteral("dst/%1.txt").arg(i)), i <= 2 ? "new" : "old") << i;
    EXPECT_EQ(names(QStringLiteral("dst")).size(), 5); // nothing hidden left behind
}

TEST_F(TransferEngineTest, PreCountAndProgressTotals)
{
    write(QStringLiteral("src/t/a"), QByteArray(100, 'a'));
    write(QStringLiteral("src/t/b"), QByteArray(200, 'b'));
    write(QStringLiteral("src/t/sub/c"), QByteArray(300, 'c'));
    folder.makeFolder(QStringLiteral("src/t/empty"));
    write(QStringLiteral("src/d"), QByteArray(50, 'd'));
    folder.makeFolder(QStringLiteral("dst"));
    const auto run = runEngine(request(TransferKind::copy, {QStringLiteral("src/t"), QStringLiteral("src/d")},
                                       QStringLiteral("dst"), other));
    expectNoThrow(run);
    const auto& first = run.reports.first();
    // The request has two items, t and d, with 100 + 200 + 300 + 50 = 650 bytes in four files; the
    // folders sub and empty don't count as files. The first report carries these totals with
    // nothing completed, so the counting is over before the copying begins.
    EXPECT_EQ(first.totalItems, 2);
    EXPECT_EQ(first.totalBytes, 650);
    EXPECT_EQ(first.totalFiles, 4);
    EXPECT_EQ(first.completedBytes, 0);

    // At the end of the folder item its counts are exactly the pre-counted ones.
    const auto boundary = std::find_if(run.reports.begin(), run.reports.end(),
                                       [](const TransferProgress& p) { return p.completedItems == 1; });
    ASSERT_NE(boundary, run.reports.end());
    // t alone holds 100 + 200 + 300 = 600 bytes in three files. If its counts were off by the end
    // of the item, the error would be carried on into d.
    EXPECT_EQ(boundary->completedBytes, 600);
    EXPECT_EQ(boundary->completedFiles, 3);
    // Between two items nothing is arriving, so the path must be cleared and not go on naming t.
    EXPECT_FALSE(boundary->arrivingItemPath);

    // The first report that names an arriving item must name the top-level folder t, not a file
    // inside it, and give the total of that item, 600, not the 650 of the whole request.
    const auto arriving = std::find_if(run.reports.begin(), run.reports.end(), [](const TransferProgress& p) {
        return p.arrivingItemPath.has_value();
    });
    ASSERT_NE(arriving, run.reports.end());
    EXPECT_EQ(*arriving->arrivingItemPath, at(QStringLiteral("dst/t")));
    EXPECT_EQ(arriving->arrivingItemTotalBytes, 600);
    EXPECT_TRUE(arriving->arrivingItemIsFolder);
    const auto file = std::find_if(run.reports.begin(), run.reports.end(), [&](const TransferProgress& p) {
        return p.arrivingItemPath == at(QStringLiteral("dst/d"));
    });
    ASSERT_NE(file, run.reports.end());
    EXPECT_FALSE(file->arrivingItemIsFolder);

    const auto& last = run.reports.last();
    EXPECT_EQ(last.completedItems, 2);
    EXPECT_EQ(last.completedBytes, 650);
    EXPECT_EQ(last.completedFiles, 4);
    // Once everything is done, no item may still be shown as the current one.
    EXPECT_FALSE(last.currentItemName);
    EXPECT_EQ(read(QStringLiteral("dst/t/sub/c")), QByteArray(300, 'c'));
    EXPECT_TRUE(names(QStringLiteral("dst/t/empty")).isEmpty());
}

TEST_F(TransferEngineTest, MoveInsideOneVolumeFollowsTheItemCount)
{
    write(QStringLiteral("src/a"), QByteArray(100, 'a'));
    write(QStringLiteral("src/b"), QByteArray(100, 'b'));
    folder.makeFolder(QStringLiteral("dst"));
    const auto run = runEngine(request(TransferKind::move, {QStringLiteral("src/a"), QStringLiteral("src/b")},
                                       QStringLiteral("dst")));
    expectNoThrow(run);
    const auto half = std::find_if(run.reports.begin(), run.reports.end(),
                                   [](const TransferProgress& p) { return p.completedItems == 1; });
    ASSERT_NE(half, run.reports.end());
    // Inside one provider the move counts no bytes, so the total stays 0 and a fraction of bytes
    // would be 0 divided by 0. The fraction has to come from the items instead: 1 of 2 gives 0.5.
    EXPECT_EQ(half->totalBytes, 0);
    EXPECT_DOUBLE_EQ(half->fractionCompleted(), 0.5);
    EXPECT_EQ(names(QStringLiteral("dst")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(TransferEngineTest, ReplaceRemovesTheOldItemOnlyAfterTheNewOneIsComplete)
{
    struct Case {
        const char* what;
        Operation failing;
        bool oldSurvives;
        bool keptAside;
    };
    // Each case breaks one step of a replacement, in the order in which the steps run: write the
    // new copy under a hidden name, delete the old item, rename the new one into place. If the
    // writing fails, the old file is all that remains. Once the new copy is complete it's kept,
    // whether the old file is still there because its removal failed, or already gone because only
    // the rename failed.
    const Case cases[] = {
        {"writing the new copy fails", Operation::write, true, false},
        {"deleting the old item fails", Operation::remove, true, true},
        {"the final rename fails", Operation::move, false, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        const auto base = QStringLiteral("c%1/").arg(++round);
        write(base + QStringLiteral("src/x.txt"), "new");
        write(base + QStringLiteral("dst/x.txt"), "old");
        const auto target = at(base + QStringLiteral("dst/x.txt"));
        auto destination = std::make_shared<DirectoryTestProvider>(QStringLiteral("server"));
        destination->setFault([&](Operation operation, const QString& path) {
            // The new copy isn't written under the target's name, so a write has to fail at any
            // path. Removal and rename fail only for the target itself, which leaves operations on
            // other names working.
            const bool aimsAtOld = operation != Operation::write ? path == target : true;
            if (operation == c.failing && aimsAtOld)
                throw GenericError(QStringLiteral("The disk said no."));
        });
        EngineOptions options;
        options.answers = {ConflictResolution::replace};
        const auto run = runEngine(request(TransferKind::copy, {base + QStringLiteral("src/x.txt")},
                                           base + QStringLiteral("dst"), destination),
                                   options);
        const auto present = names(base + QStringLiteral("dst"));
        EXPECT_EQ(QFile::exists(target), c.oldSurvives) << c.what;
        if (c.oldSurvives) {
            EXPECT_EQ(readLocalFile(target), "old") << c.what;
        }
        EXPECT_TRUE(run.moves.isEmpty());
        // When writing fails, there is no complete new copy to keep: the error comes through with
        // its own text alone, and no hidden file is left.
        if (!c.keptAside) {
            EXPECT_EQ(run.errorText(), QStringLiteral("The disk said no.")) << c.what;
            EXPECT_EQ(present, QStringList{QStringLiteral("x.txt")}) << c.what;
            continue;
        }
        // The eight digits can't be written out beforehand, so the hidden file is found by its
        // pattern, and the name found is then expected in the message. The ASSERT below makes sure
        // that there is exactly one before hidden[0] is read.
        const auto hidden =
            present.filter(QRegularExpression(QStringLiteral("^\\.x\\.txt\\.pallesk-[0-9A-F]{8}$")));
        ASSERT_EQ(hidden.size(), 1) << c.what;
        EXPECT_EQ(read(base + QStringLiteral("dst/") + hidden[0]), "new") << c.what;
        // Only the beginning is compared, up to the closing quote; what the message says after
        // that is left open.
        EXPECT_TRUE(run.errorText().startsWith(
            QStringLiteral("The disk said no. The new “x.txt” is kept under the hidden name “") + hidden[0] +
            QStringLiteral("”")))
            << run.errorText().toStdString();
    }
}

// A provider's own copy that replaces a folder and leaves a partial copy under the engine's hidden name says
// so in words about the folder the user knows, never its hidden name.
TEST_F(TransferEngineTest, APartialCopyLeftUnderTheHiddenNameIsNamedAsTheUsersFolder)
{
    write(QStringLiteral("src/photos/a.jpg"), "a");
    write(QStringLiteral("dst/photos/old.jpg"), "old");
    // Stands in for a provider's copy that breaks off halfway. The inner error carries the path
    // that the operation was given, so the engine has to turn it back into the name “photos” for
    // the text expected below.
    local->setFault([&](Operation operation, const QString& path) {
        if (operation == Operation::copy)
            throw PartialCopyError(std::make_exception_ptr(FileSystemProviderError::notFound(path)),
                                   QStringLiteral("photos"));
    });
    EngineOptions options;
    options.answers = {ConflictResolution::replace};
    const auto run = runEngine(
        request(TransferKind::copy, {QStringLiteral("src/photos")}, QStringLiteral("dst")), options);
    EXPECT_EQ(run.errorText().toStdString(),
              "“photos” couldn’t be found. " +
                  PartialCopyError::leftSentence(QStringLiteral("photos")).toStdString());
    // The copy failed before the new folder was complete, so the old one must not have been
    // touched, although the answer was Replace.
    EXPECT_EQ(read(QStringLiteral("dst/photos/old.jpg")), "old");
}

TEST_F(TransferEngineTest, KeepBothTakesTheNumberedNameEvenWhenSomeoneIsFaster)
{
    write(QStringLiteral("src/x.txt"), "new");
    write(QStringLiteral("dst/x.txt"), "old");
    // Just before the new copy takes "x 2.txt", another program creates that name.
    other->setFault([&](Operation operation, const QString& path) {
        // The engine finds “x 2.txt” free, but the name is taken by the time the rename is carried
        // out. The rename must then fail instead of overwriting, and the engine has to go on to
        // the next number. For “x 3.txt” the condition is false, so that attempt goes through.
        if (operation == Operation::move && path == at(QStringLiteral("dst/x 2.txt")))
            writeLocalFile(path, "someone else");
    });
    EngineOptions options;
    options.answers = {ConflictResolution::keepBoth};
    const auto run = runEngine(
        request(TransferKind::copy, {QStringLiteral("src/x.txt")}, QStringLiteral("dst"), other), options);
    expectNoThrow(run);
    EXPECT_EQ(read(QStringLiteral("dst/x 2.txt")), "someone else");
    EXPECT_EQ(read(QStringLiteral("dst/x 3.txt")), "new");
    ASSERT_EQ(run.moves.size(), 1);
    EXPECT_EQ(run.moves[0].destinationPath, at(QStringLiteral("dst/x 3.txt")));
    // x.txt, “x 2.txt” and “x 3.txt”; a fourth name would be a hidden copy left over from the
    // failed rename.
    EXPECT_EQ(names(QStringLiteral("dst")).size(), 3);
}

namespace {
// A server whose listing of one folder holds a name that must never become a path.
class HostileListingProvider final : public DirectoryTestProvider {
public:
    HostileListingProvider(QString folder, QString name)
        : DirectoryTestProvider(QStringLiteral("hostile")), m_folder(std::move(folder)),
          m_name(std::move(name))
    {}
    // Takes the real listing and adds a copy of its first entry under the given name. Only the
    // name changes; the path in the copy still leads to the real file, so the entry could be read
    // without trouble and the name is the only thing wrong with it. An empty folder has no entry
    // to copy and is returned as it is.
    QList<FileItem> contentsOfFolder(const QString& path) override
    {
        auto items = DirectoryTestProvider::contentsOfFolder(path);
        if (path == m_folder && !items.isEmpty()) {
            auto bogus = items.first();
            bogus.name = m_name;
            items.append(bogus);
        }
        return items;
    }

private:
    QString m_folder, m_name;
};
} // namespace

TEST_F(TransferEngineTest, NamesFromAListingAreCheckedBeforeTheyBecomePaths)
{
    write(QStringLiteral("src/f/payload"), "evil");
    // The last name contains a null character. Its length is given explicitly because a plain C
    // string would end at the null and yield the ordinary name “a”.
    const QString names[] = {QString(), QStringLiteral("."), QStringLiteral(".."),
                             QStringLiteral("../escape"), QString::fromUtf8("a\0b", 3)};
    int round = 0;
    for (const auto& name : names) {
        const auto destination = QStringLiteral("dst%1/inner").arg(++round);
        folder.makeFolder(destination);
        auto source = std::make_shared<HostileListingProvider>(at(QStringLiteral("src/f")), name);
        const auto run = runEngine(
            makeRequest(TransferKind::copy, {at(QStringLiteral("src/f"))}, source, at(destination), local));
        // std::rethrow_exception needs a non-null pointer, so the test ends here if the run had no
        // error.
        ASSERT_TRUE(run.error) << name.toStdString();
        // The handler takes only a TransferError. An exception of another type leaves the inner
        // try and is turned into a test failure by the macro, so both the type and the kind are
        // checked.
        EXPECT_NO_THROW({
            try {
                std::rethrow_exception(run.error);
            } catch (const TransferError& error) {
                EXPECT_EQ(error.kind(), TransferError::Kind::invalidName);
            }
        });
        EXPECT_EQ(localNames(at(QStringLiteral("dst%1").arg(round))), QStringList{QStringLiteral("inner")});
    }
}

TEST_F(TransferEngineTest, PauseHoldsTheCopyBetweenChunksAndResumeFinishesIt)
{
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    const auto data = patternBytes(64 * 1024);
    write(QStringLiteral("src/big"), data);
    write(QStringLiteral("src/second"), "2");
    folder.makeFolder(QStringLiteral("dst"));
    EngineOptions options;
    int writes = 0;
    other->setFault([&](Operation operation, const QString&) {
        // The pause is ordered from inside the second write, on the copying thread itself. That
        // write is still carried out; the engine then stops at the gate before a third, which is
        // why the count has to stay at 2.
        if (operation == Operation::write && ++writes == 2)
            options.gate->pause();
    });
    EngineRun run;
    std::thread worker([&] {
        run = runEngine(makeRequest(TransferKind::copy,
                                    {at(QStringLiteral("src/big")), at(QStringLiteral("src/second"))}, source,
                                    at(QStringLiteral("dst")), other),
                        options);
    });
    ASSERT_TRUE(Testing::eventually([&] { return options.gate->waitingCount() > 0; }));
    ASSERT_EQ(options.gate->waitingCount(), 1);
    // The one copying thread waits at the gate. A moment for a write that must not come: nothing marks
    // its absence.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(writes, 2); // held between chunks
    // A single name: the second source isn't started while the first is held. The data collects
    // under a temporary name and gets its real one at the end, so a paused file can't be taken for
    // a complete one.
    const auto pending = names(QStringLiteral("dst"));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_TRUE(pending[0].startsWith(QStringLiteral(".writing-"))); // not yet under its name
    // This must come before the join, since the worker is waiting at the gate and wouldn't end by
    // itself.
    options.gate->resume();
    worker.join();
    expectNoThrow(run);
    EXPECT_EQ(read(QStringLiteral("dst/big")), data);
    EXPECT_EQ(read(QStringLiteral("dst/second")), "2");
}

TEST_F(TransferEngineTest, CancelMidFileLeavesNoPartialFile)
{
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 4096);
    write(QStringLiteral("src/t/a-done"), "complete"); // listed before "big"
    write(QStringLiteral("src/t/big"), patternBytes(64 * 1024));
    folder.makeFolder(QStringLiteral("dst"));
    EngineOptions options;
    int writes = 0;
    other->setFault([&](Operation operation, const QString& path) {
        // Only writes to “big” are counted, so a-done is finished before the cancellation, however
        // many writes it took. The third write falls in the middle of the file, with data both
        // behind and ahead of it.
        if (operation == Operation::write && path.endsWith(QStringLiteral("/big")) && ++writes == 3)
            options.token.cancel();
    });
    const auto run = runEngine(makeRequest(TransferKind::copy, {at(QStringLiteral("src/t"))}, source,
                                           at(QStringLiteral("dst")), other),
                               options);
    EXPECT_TRUE(run.wasCancelled());
    // The file finished before the cut stays, in the folder made for it.
    EXPECT_EQ(names(QStringLiteral("dst/t")), QStringList{QStringLiteral("a-done")});
    EXPECT_EQ(read(QStringLiteral("dst/t/a-done")), "complete");
    // Exactly one writer was given up, that of “big”. The writer of a-done had already finished
    // and must not be cancelled afterwards.
    EXPECT_EQ(other->cancelledWriters(), 1);
}

TEST_F(TransferEngineTest, CancelDuringThePacingSleep)
{
    auto clock = std::make_shared<ManualClock>();
    auto source = std::make_shared<DirectoryTestProvider>(QStringLiteral("src"), QString(), true, 1024);
    write(QStringLiteral("src/f"), patternBytes(4096));
    folder.makeFolder(QStringLiteral("dst"));
    EngineOptions options;
    options.clock = clock;
    // At 1000 bytes per second the 4096 bytes need pacing, and the engine sleeps on the manual
    // clock. This test never advances that clock, so only the cancellation can end the sleep.
    options.limiters = {std::make_shared<BandwidthLimiter>(1000)};
    EngineRun run;
    std::thread worker([&] {
        run = runEngine(makeRequest(TransferKind::copy, {at(QStringLiteral("src/f"))}, source,
                                    at(QStringLiteral("dst")), other),
                        options);
    });
    // The cancellation must wait until the engine is really asleep. If it came earlier, a check
    // outside the sleep could notice it, and the test would pass without showing that a sleep can
    // be interrupted.
    ASSERT_TRUE(clock->waitForSleepers(1));
    options.token.cancel();
    worker.join();
    EXPECT_TRUE(run.wasCancelled());
    EXPECT_TRUE(names(QStringLiteral("dst")).isEmpty());
}

TEST_F(TransferEngineTest, TheSlowestLimiterSetsTheWaitAndEveryScheduleAdvances)
{
    auto clock = std::make_shared<ManualClock>();
    write(QStringLiteral("src/f"), QByteArray(100, 'x'));
    folder.makeFolder(QStringLiteral("dst"));
    auto slow = std::make_shared<BandwidthLimiter>(100);
    auto fast = std::make_shared<BandwidthLimiter>(1000);
    EngineOptions options;
    options.clock = clock;
    // The faster limiter comes first on purpose for the check: an engine that obeyed only the
    // first in the list would wait 100 ms instead of 1 s.
    options.limiters = {fast, slow};
    const auto start = clock->now();
    EngineRun run;
    std::thread worker([&] {
        run = runEngine(request(TransferKind::copy, {QStringLiteral("src/f")}, QStringLiteral("dst"), other),
                        options);
    });
    ASSERT_TRUE(clock->waitForSleepers(1));
    // 100 bytes take 1 s at 100 bytes per second and 0.1 s at 1000. The wait is the longer of the
    // two, not their sum of 1.1 s. Both limiters still book the bytes on their own schedules, so
    // the fast one stands at 100 ms although the engine sleeps for the full second.
    EXPECT_EQ(*clock->lastDeadline() - start, 1s);
    EXPECT_EQ(slow->state().caughtUpAt, start + 1s);
    EXPECT_EQ(fast->state().caughtUpAt, start + 100ms);
    // The worker sleeps until the deadline on this clock, so without the advance the join would
    // never return.
    clock->advance(1s);
    worker.join();
    expectNoThrow(run);
    EXPECT_EQ(read(QStringLiteral("dst/f")), QByteArray(100, 'x'));
}

TEST_F(TransferEngineTest, AProvidersOwnCopyReportsAndPausesThroughTheCallback)
{
    const auto data = patternBytes(512 * 1024);
    write(QStringLiteral("src/t/big"), data);
    folder.makeFolder(QStringLiteral("dst"));
    EngineOptions options;
    std::atomic<bool> paused = false;
    Testing::ThreadWatch copying;
    options.onReport = [&](const TransferProgress& progress) {
        // The exchange lets only the first report with arrived bytes order the pause. Without it,
        // a report after the resume would close the gate again, with nobody left to open it, and
        // the join would hang.
        if (progress.arrivingItemCompletedBytes > 0 && !paused.exchange(true)) {
            copying.mark(); // the provider's copy reports on its own thread, which its next report holds
            options.gate->pause();
        }
    };
    EngineRun run;
    std::thread worker([&] {
        run =
            runEngine(request(TransferKind::copy, {QStringLiteral("src/t")}, QStringLiteral("dst")), options);
    });
    ASSERT_TRUE(Testing::eventually([&] { return paused.load(); }));
    // The flag tells only that a report with data has come. The size of the file may be compared
    // once the copying thread is really asleep; until then it could still be growing.
    EXPECT_TRUE(copying.waitUntilAsleep());
    EXPECT_LT(QFile(at(QStringLiteral("dst/t/big"))).size(), data.size()); // held inside the provider's copy
    options.gate->resume();
    worker.join();
    expectNoThrow(run);
    EXPECT_EQ(read(QStringLiteral("dst/t/big")), data);
    // The provider's counts are added to a copy of the progress taken when its copy began.
    const auto inside = std::find_if(run.reports.begin(), run.reports.end(), [](const TransferProgress& p) {
        return p.arrivingItemCompletedBytes > 0;
    });
    ASSERT_NE(inside, run.reports.end());
    // t is the first item, so nothing was completed before it, and the overall count must equal
    // the count of the item itself.
    EXPECT_EQ(inside->completedBytes, inside->arrivingItemCompletedBytes);
    EXPECT_EQ(inside->arrivingItemPath, at(QStringLiteral("dst/t")));
    // The final count is the size of the file, once. If each report of the provider were added on
    // top of the one before, instead of to the state at the start of its copy, the count would
    // overshoot.
    EXPECT_EQ(run.reports.last().completedBytes, data.size());
}

TEST_F(TransferEngineTest, ANameOfTheLongestLengthCanBeReplaced)
{
    // Common file systems allow no more than 255 bytes in a name. The hidden name seen above adds
    // 18 characters, a dot in front and “.pallesk-” with eight digits behind, which would make 273
    // here. The engine therefore has to find a shorter hidden name, or the replacement fails
    // although both real names are valid.
    const QString name(255, QLatin1Char('n'));
    write(QStringLiteral("src/") + name, "new");
    write(QStringLiteral("dst/") + name, "old");
    for (const auto& [from, across] : providerPairs()) {
        EngineOptions options;
        options.answers = {ConflictResolution::replace};
        const auto run = runEngine(makeRequest(TransferKind::copy, {at(QStringLiteral("src/") + name)}, from,
                                               at(QStringLiteral("dst")), across),
                                   options);
        expectNoThrow(run);
        EXPECT_EQ(read(QStringLiteral("dst/") + name), "new");
        EXPECT_EQ(names(QStringLiteral("dst")), QStringList{name});
        // Puts the old content back for the next pair. Otherwise that round would find “new” there
        // already and pass even if nothing had been replaced.
        write(QStringLiteral("dst/") + name, "old");
    }
}
