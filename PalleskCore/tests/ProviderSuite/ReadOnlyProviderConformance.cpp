/*
 * Checks that a provider over a ready-made tree shows exactly that tree and refuses to change it.
 * Before each case a small seed tree is written into a new local folder, and only then does the
 * target make its provider from it; afterwards the provider is dropped and the folder removed. The
 * expected names, sizes and bytes in the cases come from the same seed lists, so a change to the
 * seed has to be carried into the literal listings as well.
 */
#include "ReadOnlyProviderConformance.h"

#include "ProviderConformance.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace Pallesk::Testing {

// GoogleTest finds this overload through the target's namespace and prints the name in failure
// messages in place of the struct's raw bytes.
void PrintTo(const ReadOnlyProviderSuiteTarget& target, std::ostream* stream)
{
    *stream << target.name;
}

// GoogleTest builds test names from this, so a target's name has to be unique within its
// instantiation and made of letters, digits and underscores.
std::string readOnlyProviderSuiteTargetName(const ::testing::TestParamInfo<ReadOnlyProviderSuiteTarget>& info)
{
    return info.param.name;
}

QList<std::pair<QString, QByteArray>> ReadOnlyProviderConformance::seedFiles()
{
    // The pattern repeats every 251 bytes, which does not line up with chunk sizes that are powers
    // of two, so lost or swapped chunks change the result. The other seeds bring in an empty file
    // two folders deep and a file in a hidden folder.
    QByteArray large(700000, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) % 251);
    return {{QStringLiteral("a.txt"), QByteArray("alpha\n")},
            {QStringLiteral("folder/b.bin"), large},
            {QStringLiteral("folder/deeper/c.txt"), QByteArray()},
            {QStringLiteral(".hidden/d.txt"), QByteArray("d")}};
}

// Folders that hold files come into being with them; only a folder without any has to be named
// here.
QStringList ReadOnlyProviderConformance::seedFolders()
{
    return {QStringLiteral("empty")};
}

void ReadOnlyProviderConformance::SetUp()
{
    const auto configured = qEnvironmentVariable("PALLESK_TEST_TMP");
    const auto root = configured.isEmpty() ? QDir::currentPath() + QStringLiteral("/test-tmp") : configured;
    QDir().mkpath(root);
    // mkdtemp replaces the six X in the buffer itself, so the path is encoded into bytes that can
    // be written, and caseFolder is read back from them only after the call.
    QByteArray pattern = QFile::encodeName(root + QStringLiteral("/read-only-suite-XXXXXX"));
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    caseFolder = QFile::decodeName(pattern);
    // The seed sits in a folder of the case's own, so that what a target makes beside it (an archive of
    // it) goes with it.
    seeded = caseFolder + QStringLiteral("/seed");
    ASSERT_TRUE(QDir().mkpath(seeded));
    for (const auto& [path, contents] : seedFiles()) {
        QDir().mkpath(QFileInfo(seeded + u'/' + path).path());
        // The file is closed at the end of each round, so all the bytes are on disk before
        // makeProvider reads the folder, perhaps to pack it into an archive.
        QFile file(seeded + u'/' + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    for (const auto& folder : seedFolders())
        QDir().mkpath(seeded + u'/' + folder);
    provider = GetParam().makeProvider(seeded);
    ASSERT_TRUE(provider);
}

void ReadOnlyProviderConformance::TearDown()
{
    // The provider goes first, as it may still hold files in the folder open. If SetUp stopped
    // before a folder was made, caseFolder is empty, which QDir takes as the current directory;
    // the check keeps that from being deleted.
    provider.reset();
    if (!caseFolder.isEmpty())
        QDir(caseFolder).removeRecursively();
}

namespace {

// The order of a listing is left open, so names are sorted before they are compared; ".hidden"
// comes before the letters.
QStringList sortedNames(const QList<FileItem>& items)
{
    QStringList names;
    for (const auto& item : items)
        names.append(item.name);
    names.sort();
    return names;
}

QByteArray readWhole(FileSystemProvider& provider, const QString& path)
{
    QByteArray bytes;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        bytes += *chunk;
    return bytes;
}

} // namespace

// Without this, GoogleTest reports a failure in a test program that links the suite but has no
// read-only target for it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReadOnlyProviderConformance);

TEST_P(ReadOnlyProviderConformance, ListingsAndItemsShowTheSeededTree)
{
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/"))),
              (QStringList{".hidden", "a.txt", "empty", "folder"}));
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/folder"))),
              (QStringList{"b.bin", "deeper"}));
    EXPECT_EQ(provider->contentsOfFolder(QStringLiteral("/empty")).size(), 0);
    const auto file = provider->item(QStringLiteral("/folder/b.bin"));
    EXPECT_EQ(file.path, QStringLiteral("/folder/b.bin"));
    EXPECT_EQ(file.name, QStringLiteral("b.bin"));
    EXPECT_FALSE(file.isDirectory);
    EXPECT_EQ(file.sizeInBytes, 700000);
    EXPECT_TRUE(provider->item(QStringLiteral("/folder/deeper")).isDirectory);
    // The root is no entry of the seed and still has to answer as a folder.
    EXPECT_TRUE(provider->item(QStringLiteral("/")).isDirectory);
    EXPECT_EQ(provider->details(QStringLiteral("/a.txt")).item.name, QStringLiteral("a.txt"));
}

TEST_P(ReadOnlyProviderConformance, MissingItemsAreNotFoundAndExistingItemAnswersAbsent)
{
    expectProviderError([&] { (void)provider->item(QStringLiteral("/missing")); },
                        FileSystemProviderError::Kind::notFound);
    expectProviderError([&] { (void)provider->contentsOfFolder(QStringLiteral("/missing")); },
                        FileSystemProviderError::Kind::notFound);
    // The error has to come from readContents itself, not from the first chunk, as the stream is
    // never read here.
    expectProviderError([&] { (void)provider->readContents(QStringLiteral("/folder/missing.txt")); },
                        FileSystemProviderError::Kind::notFound);
    EXPECT_EQ(provider->existingItem(QStringLiteral("/missing")), std::nullopt);
    EXPECT_TRUE(provider->existingItem(QStringLiteral("/a.txt")).has_value());
}

TEST_P(ReadOnlyProviderConformance, ReadStreamsYieldTheBytesInOrder)
{
    // The seed's relative paths become the provider's paths with a leading slash. The empty file
    // has to come out as no bytes at all, without an error.
    for (const auto& [path, contents] : seedFiles())
        EXPECT_EQ(readWhole(*provider, u'/' + path), contents) << path.toStdString();
}

TEST_P(ReadOnlyProviderConformance, EveryChangeFailsAsReadOnlyAndChangesNothing)
{
    using Kind = FileSystemProviderError::Kind;
    const CopyProgressCallback none;
    EXPECT_TRUE(provider->isReadOnly(QStringLiteral("/")));
    EXPECT_TRUE(provider->isReadOnly(QStringLiteral("/folder")));
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"createFolder", [&] { provider->createFolder(QStringLiteral("/new")); }},
        {"createEmptyFile", [&] { provider->createEmptyFile(QStringLiteral("/new.txt")); }},
        {"copyItem",
         [&] { provider->copyItem(QStringLiteral("/a.txt"), QStringLiteral("/copy.txt"), none); }},
        {"moveItem",
         [&] { provider->moveItem(QStringLiteral("/a.txt"), QStringLiteral("/moved.txt"), none); }},
        {"moveToTrash", [&] { (void)provider->moveToTrash(QStringLiteral("/a.txt")); }},
        {"deleteItem", [&] { provider->deleteItem(QStringLiteral("/folder")); }},
        {"makeWriter", [&] { (void)provider->makeWriter(QStringLiteral("/a.txt")); }},
        {"makeSizedWriter", [&] { (void)provider->makeSizedWriter(QStringLiteral("/w.txt"), 3); }},
    };
    // The calls mix new names with items that exist, so a refusal cannot hinge on the target being
    // absent. The root is listed again afterwards, and a.txt is read again because a writer was
    // asked for over it.
    for (const auto& [name, change] : changes)
        expectProviderError(change, Kind::readOnlyDisk);
    EXPECT_EQ(sortedNames(provider->contentsOfFolder(QStringLiteral("/"))),
              (QStringList{".hidden", "a.txt", "empty", "folder"}));
    EXPECT_EQ(readWhole(*provider, QStringLiteral("/a.txt")), QByteArray("alpha\n"));
    EXPECT_FALSE(provider->supportsTrash());
}

TEST_P(ReadOnlyProviderConformance, TheWalkDeliversEveryVisibleItem)
{
    QStringList paths;
    auto stream = provider->searchItems(QStringLiteral("/"));
    while (auto batch = stream->next()) {
        for (const auto& item : *batch)
            paths.append(item.path);
    }
    // Batches may come in any order, so the paths are sorted. The hidden folder and its file are
    // missing from the expected list although a listing of the root does show the folder.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"/a.txt", "/empty", "/folder", "/folder/b.bin", "/folder/deeper",
                                  "/folder/deeper/c.txt"}));
}

} // namespace Pallesk::Testing
