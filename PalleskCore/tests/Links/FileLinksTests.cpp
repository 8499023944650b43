/*
 * Makes symbolic links and alias files on the real file system, inside temporary folders, and
 * reads them back. FileLinks::makeLinks takes item paths, a kind and a provider, and its outcome
 * holds the links made so far plus the error that stopped it, if any. Those links can be handed to
 * recreateLinks to make them again at the same paths. The AliasFile tests cover the text of an
 * alias through contents and targetPath, and the files themselves through create and
 * resolveFolder.
 */
#include "AliasFile.h"
#include "FileLinks.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Pallesk;
using Pallesk::Testing::TemporaryFolder;

namespace {

// The names in existing are written as files before the link is made, and expected is the link's
// bare name in the same folder.
struct LinkNamingCase {
    const char* label;
    FileLinks::Kind kind;
    QStringList existing;
    QString expected;
};

// GoogleTest builds a new fixture for each test, so every test has its own folder and provider.
class FileLinksTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

TEST_F(FileLinksTest, NamesEachLinkAfterItsItemWithTheNumberAtTheVeryEnd)
{
    const QList<LinkNamingCase> cases = {
        {"alias", FileLinks::Kind::alias, {}, "Report.pdf alias"},
        {"alias taken", FileLinks::Kind::alias, {"Report.pdf alias"}, "Report.pdf alias 2"},
        {"two taken",
         FileLinks::Kind::alias,
         {"Report.pdf alias", "Report.pdf alias 2"},
         "Report.pdf alias 3"},
        {"symlink", FileLinks::Kind::symbolicLink, {}, "Report.pdf symlink"},
        {"symlink taken", FileLinks::Kind::symbolicLink, {"Report.pdf symlink"}, "Report.pdf symlink 2"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // Each case needs a folder of its own, or links and names left by an earlier case would
        // push the numbers up.
        TemporaryFolder local;
        const QString item = local.write("Report.pdf", "pdf");
        for (const auto& name : testCase.existing)
            local.write(name, "x");
        const auto outcome = FileLinks::makeLinks({item}, testCase.kind, provider);
        ASSERT_FALSE(outcome.error);
        ASSERT_EQ(outcome.links.size(), 1);
        // The number follows the suffix, as in "Report.pdf alias 2", and the first free one is
        // taken, starting from 2.
        EXPECT_EQ(outcome.links.first().path, local.filePath(testCase.expected));
        EXPECT_EQ(outcome.links.first().originalPath, item);
    }
}

TEST_F(FileLinksTest, SymbolicLinksPointAtTheBareNameAndResolve)
{
    const QString item = folder.write("Docs/notes.txt", "hello");
    const auto outcome = FileLinks::makeLinks({item}, FileLinks::Kind::symbolicLink, provider);
    ASSERT_FALSE(outcome.error);
    const QString link = folder.filePath("Docs/notes.txt symlink");
    // Qt answers an absolute path here whatever the link holds, so this shows where it leads but
    // not what was written in it.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), item);
    char target[256] = {};
    // readlink gives the stored text, which must be the bare name, so the link still works after
    // its folder is moved. It adds no NUL: the zeroed buffer and the spared last byte end the
    // string for the comparison below.
    ASSERT_GT(::readlink(link.toUtf8().constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "notes.txt");
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello");
}

TEST_F(FileLinksTest, ItemsOfDifferentFoldersGetTheirLinksInTheirOwnFolders)
{
    const QString first = folder.write("a/one.txt");
    const QString second = folder.write("b/two");
    const auto outcome = FileLinks::makeLinks({first, second}, FileLinks::Kind::alias, provider);
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.links.size(), 2);
    EXPECT_EQ(outcome.links[0].path, folder.filePath("a/one.txt alias"));
    EXPECT_EQ(outcome.links[1].path, folder.filePath("b/two alias"));
    // The alias holds the full path of its own item, not that of the first one in the run.
    EXPECT_EQ(AliasFile::read(outcome.links[1].path), second);
}

TEST_F(FileLinksTest, AFailureStopsTheRunAndKeepsTheLinksMadeBeforeIt)
{
    const QString first = folder.write("one");
    // The folder "gone" is never made, so no link can be created beside this item. It stands in
    // the middle to show both that "one" keeps its link and that "three" is never reached.
    const QString missingFolderItem = folder.filePath("gone/two");
    const QString third = folder.write("three");
    const auto outcome =
        FileLinks::makeLinks({first, missingFolderItem, third}, FileLinks::Kind::symbolicLink, provider);
    ASSERT_TRUE(outcome.error);
    ASSERT_EQ(outcome.links.size(), 1);
    EXPECT_TRUE(QFileInfo(folder.filePath("one symlink")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("three symlink")));
    try {
        // The error is kept as an exception pointer, so its kind can be read only by throwing it
        // again. An exception of another type would pass the catch and fail the test.
        std::rethrow_exception(outcome.error);
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::notFound);
    }
}

TEST_F(FileLinksTest, RecreatingMakesTheSameLinksAgainAndNeverReplaces)
{
    const QString item = folder.write("photo.jpg");
    const auto outcome = FileLinks::makeLinks({item}, FileLinks::Kind::alias, provider);
    ASSERT_FALSE(outcome.error);
    // The alias is still there, so making it again must throw instead of overwriting it. Once it
    // is removed, the same call succeeds at the same path.
    EXPECT_THROW(FileLinks::recreateLinks(outcome.links, FileLinks::Kind::alias), FileSystemProviderError);
    ASSERT_TRUE(QFile::remove(outcome.links.first().path));
    FileLinks::recreateLinks(outcome.links, FileLinks::Kind::alias);
    EXPECT_EQ(AliasFile::read(outcome.links.first().path), item);
}

TEST(AliasFileTest, IsALinkEntryRecognisedByItsContent)
{
    // The space becomes %20 in the URL and has to come back as a space in targetPath.
    const QByteArray text = AliasFile::contents("/home/a/My Folder");
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Link\n"));
    EXPECT_TRUE(text.contains("URL=file:///home/a/My%20Folder\n"));
    EXPECT_EQ(AliasFile::targetPath(text), "/home/a/My Folder");

    // A text counts as an alias only if its first group is [Desktop Entry], with Type=Link and a
    // file URL in that same group. Comments may come before the group, and the keys may stand in
    // either order. The URL needs an absolute path and may name localhost as its host. An empty
    // target means that no alias is recognised, as with the application entry, whose file URL
    // alone isn't enough.
    const struct {
        const char* label;
        QByteArray text;
        std::optional<QString> target;
    } cases[] = {
        {"comment first", "# made here\n[Desktop Entry]\nURL=file:///x\nType=Link\n", "/x"},
        {"localhost", "[Desktop Entry]\nType=Link\nURL=file://localhost/srv/data\n", "/srv/data"},
        {"application entry", "[Desktop Entry]\nType=Application\nExec=rm -rf /\nURL=file:///x\n", {}},
        {"web link", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", {}},
        {"other group first", "[Other]\nType=Link\n[Desktop Entry]\nType=Link\nURL=file:///x\n", {}},
        {"key in another group", "[Desktop Entry]\nType=Link\n[Extra]\nURL=file:///x\n", {}},
        {"relative URL", "[Desktop Entry]\nType=Link\nURL=file:relative\n", {}},
        {"plain text", "hello\n", {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(AliasFile::targetPath(testCase.text), testCase.target);
    }
}

TEST(AliasFileTest, KeepsTargetsWhoseNamesAreNotUtf8)
{
    // The single byte E9 isn't valid UTF-8, so the target survives only if its raw byte goes into
    // the URL and is restored from there.
    const QString target = LocalPath::fromBytes("/tmp/caf\xe9 menu");
    EXPECT_EQ(AliasFile::targetPath(AliasFile::contents(target)), target);
}

TEST(AliasFileTest, ResolvesOnlyToExistingFolders)
{
    TemporaryFolder folder;
    const QString target = folder.makeFolder("Projects");
    const QString file = folder.write("file.txt", "x");
    AliasFile::create(folder.filePath("to folder"), target);
    AliasFile::create(folder.filePath("to file"), file);
    // An alias can be created for a target that doesn't exist. Whether the target is a folder is
    // found out only when it is resolved.
    AliasFile::create(folder.filePath("to missing"), folder.filePath("missing"));
    folder.write("not an alias", "[Desktop Entry]\nType=Application\nExec=true\n");

    EXPECT_EQ(AliasFile::resolveFolder(folder.filePath("to folder")), target);
    EXPECT_EQ(AliasFile::resolveFolder(folder.filePath("to file")), std::nullopt);
    EXPECT_EQ(AliasFile::resolveFolder(folder.filePath("to missing")), std::nullopt);
    EXPECT_EQ(AliasFile::resolveFolder(folder.filePath("not an alias")), std::nullopt);
    // A real folder is no alias, so it isn't answered as its own target.
    EXPECT_EQ(AliasFile::resolveFolder(target), std::nullopt);
    // A path with nothing there gives an empty answer, not an exception.
    EXPECT_EQ(AliasFile::resolveFolder(folder.filePath("nothing here")), std::nullopt);
}

} // namespace
