// Make Alias and Make Symbolic Link on a real pane, with their undo, and opening an alias from the pane.
#include "AliasFile.h"
#include "BridgedPane.h"
#include "CommandsTestSupport.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneCommands.h"
#include "PaneLinkCommands.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

// Gives the text stored in the link itself, without following it, so a test can tell a bare name
// from a full path. The result is a null string when readlink fails, for instance because nothing
// is there or the item is no symbolic link.
QString linkTarget(const QString& path)
{
    char buffer[4096];
    const auto length = ::readlink(LocalPath::toBytes(path).constData(), buffer, sizeof buffer);
    // readlink writes no terminating zero, so the returned length has to bound the bytes taken
    // from the buffer.
    return length < 0 ? QString() : LocalPath::fromBytes(QByteArray(buffer, int(length)));
}

class PaneLinkCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presenter is held by the shared FileUndo and captures this fixture. TearDown
        // therefore has to replace it, or a later undo error would call into a destroyed test.
        FileUndo::shared().setErrorPresenter(
            [this](const std::exception_ptr& error) { undoErrors.append(error); });
    }
    void TearDown() override { FileUndo::shared().setErrorPresenter({}); }

    // Selects the rows of these names.
    static void selectNames(BridgedPane& pane, const QStringList& names)
    {
        // Turns names into the row numbers that selectRows takes. A name that is not listed is
        // skipped without a failure, so wait for the rows before calling this.
        QList<int> rows;
        for (int row = 0; row < pane.controller.items().size(); ++row) {
            if (names.contains(pane.controller.items().at(row).name))
                rows.append(row);
        }
        pane.controller.selectRows(rows);
    }
    // Undo and redo may still be at work when the stack's call returns. Wait here before looking
    // at the files they change.
    static bool waitForUndo()
    {
        return waitUntil([] { return FileUndo::shared().isIdle(); });
    }

    PrivateTrash trash;
    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // Members are built in the order they are declared: the settings folder has to exist before
    // defaults takes its path, and defaults before the two stores that are built on it.
    Defaults defaults{QStringLiteral("link-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    QList<std::exception_ptr> undoErrors;
};

} // namespace

TEST_F(PaneLinkCommandsTest, MakeAliasNumbersAtTheEndSelectsAndUndoesAsOneAction)
{
    folder.write("Report.pdf", "pdf");
    // This name is taken, so the alias of Report.pdf has to become "Report.pdf alias 2", while
    // notes.txt gets the plain "notes.txt alias".
    folder.write("Report.pdf alias", "taken");
    folder.write("notes.txt", "notes");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    selectNames(pane, {"Report.pdf", "notes.txt"});
    ASSERT_TRUE(pane.bridge->validateAction(C::makeAlias));

    pane.send(C::makeAlias);
    const QString reportAlias = folder.filePath("Report.pdf alias 2");
    const QString notesAlias = folder.filePath("notes.txt alias");
    // The folder watcher may show the new rows before the command has ended: wait for its selection.
    ASSERT_TRUE(waitUntil([&] {
        return pane.controller.selectedPaths() == QSet<QString>{reportAlias, notesAlias};
    }));
    EXPECT_TRUE(pane.waitForRows(5));
    EXPECT_EQ(AliasFile::read(reportAlias), folder.filePath("Report.pdf"));
    EXPECT_EQ(AliasFile::read(notesAlias), folder.filePath("notes.txt"));

    auto* stack = FileUndo::undoStack(&pane.window);
    // Two aliases from one command make one entry on the stack, so the single undo below has to
    // remove both.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Make Alias");
    stack->undo();
    ASSERT_TRUE(waitForUndo());
    EXPECT_FALSE(exists(reportAlias));
    EXPECT_FALSE(exists(notesAlias));
    // Undo moves the two aliases to the Trash rather than deleting them, and the pane goes back
    // from five rows to three.
    EXPECT_EQ(trash.listedBelow(folder.path()).size(), 2);
    EXPECT_TRUE(pane.waitForRows(3));

    stack->redo();
    ASSERT_TRUE(waitForUndo());
    EXPECT_EQ(AliasFile::read(reportAlias), folder.filePath("Report.pdf")) << "the same name and kind again";
    EXPECT_EQ(AliasFile::read(notesAlias), folder.filePath("notes.txt"));
    EXPECT_TRUE(undoErrors.isEmpty());
}

TEST_F(PaneLinkCommandsTest, MakeSymbolicLinkPointsAtTheBareNameAndUndoesUnderItsName)
{
    folder.write("Docs/notes.txt", "notes");
    folder.write("Docs/photo.jpg", "jpg");
    folder.write("Docs/photo.jpg symlink", "taken");
    BridgedPane pane(local, folder.filePath("Docs"), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    selectNames(pane, {"notes.txt", "photo.jpg"});

    pane.send(C::makeSymbolicLink);
    auto* stack = FileUndo::undoStack(&pane.window);
    // The folder watcher may show the new rows before the command has ended and registered its undo.
    ASSERT_TRUE(waitUntil([&] { return stack->count() == 1; }));
    EXPECT_TRUE(pane.waitForRows(5));
    // The link holds "notes.txt" and not the full path. A relative target is looked up from the
    // link's own folder, so the pair still fits together when Docs is moved as a whole.
    EXPECT_EQ(linkTarget(folder.filePath("Docs/notes.txt symlink")), "notes.txt");
    EXPECT_EQ(linkTarget(folder.filePath("Docs/photo.jpg symlink 2")), "photo.jpg");
    EXPECT_EQ(stack->undoText(), "Make Symbolic Link");
    stack->undo();
    ASSERT_TRUE(waitForUndo());
    EXPECT_FALSE(exists(folder.filePath("Docs/notes.txt symlink")));
    EXPECT_TRUE(exists(folder.filePath("Docs/notes.txt"))) << "the link went to the Trash, not its item";
    stack->redo();
    ASSERT_TRUE(waitForUndo());
    // Redo has to bring back the numbered name as well as the target, although the first free
    // number is searched for when the command first runs.
    EXPECT_EQ(linkTarget(folder.filePath("Docs/photo.jpg symlink 2")), "photo.jpg");
}

TEST_F(PaneLinkCommandsTest, AFailureStopsThereAndKeepsTheLinksMadeBeforeIt)
{
    // The second item's link name is longer than a name may be.
    const QString longName = QString(250, QLatin1Char('b'));
    folder.write("a.txt");
    // The name of 250 letters can be written, but " alias" makes it 256, one more than the 255
    // bytes that the usual file systems allow. It sorts between a.txt and c.txt, so the failure
    // falls in the middle of the run.
    folder.write(longName);
    folder.write("c.txt");
    BridgedPane pane(local, folder.path(), defaults, viewOptions, recentFolders, transfers.queue());
    ASSERT_TRUE(pane.waitForRows(3));
    QList<std::exception_ptr> errors;
    QObject::connect(&pane.controller, &PaneController::errorPresented,
                     [&](const std::exception_ptr& error) { errors.append(error); });
    selectNames(pane, {"a.txt", longName, "c.txt"});

    pane.send(C::makeAlias);
    // The folder watcher may show the new row before the command has ended: wait for its selection.
    const QSet<QString> made{folder.filePath("a.txt alias")};
    ASSERT_TRUE(waitUntil([&] { return pane.controller.selectedPaths() == made; }));
    // Three items and the one alias made before the failure.
    EXPECT_TRUE(pane.waitForRows(4));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(exists(folder.filePath("a.txt alias")));
    EXPECT_FALSE(exists(folder.filePath("c.txt alias"))) << "the items after the failure are left out";
    auto* stack = FileUndo::undoStack(&pane.window);
    // A run that fails halfway still registers what it made, so the alias of a.txt can be undone.
    EXPECT_EQ(stack->count(), 1);

    // A failure of the very first item leaves nothing to undo.
    selectNames(pane, {longName});
    pane.send(C::makeSymbolicLink);
    // The list still holds the error of the first command, so the second failure is the one that
    // makes it two. The stack then stays at the one entry from before.
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 2; }));
    EXPECT_EQ(stack->count(), 1);
}

TEST_F(PaneLinkCommandsTest, OpeningAnAliasToAFolderEntersTheFolder)
{
    const QString target = folder.makeFolder("Projects/2024");
    folder.makeFolder("Links");
    AliasFile::create(folder.filePath("Links/2024 alias"), target);
    BridgedPane pane(local, folder.filePath("Links"), defaults, viewOptions, recentFolders,
                     transfers.queue());
    ASSERT_TRUE(pane.waitForRows(1));
    pane.select("2024 alias");
    pane.send(C::openSelection);
    // The path alone is not enough: the pane must also have finished loading the folder it
    // entered.
    ASSERT_TRUE(
        waitUntil([&] { return pane.controller.currentPath() == target && !pane.controller.isLoading(); }));
}

TEST_F(PaneLinkCommandsTest, OnlyAnAliasToAnExistingFolderResolves)
{
    const QString target = folder.makeFolder("Target");
    const QString file = folder.write("file.txt", "text");
    AliasFile::create(folder.filePath("to folder"), target);
    AliasFile::create(folder.filePath("to file"), file);
    // The alias can be written although its target does not exist; it is resolving that has to
    // turn it down.
    AliasFile::create(folder.filePath("to missing"), folder.filePath("missing"));
    folder.write("plain.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    const auto item = [&](const QString& name) { return local->item(folder.filePath(name)); };

    EXPECT_EQ(PaneLinkCommands::resolveAlias(item("to folder"), *local), target);
    // In turn: an alias to a file, an alias to nothing, a desktop entry that starts a program, a
    // plain file, and a real folder, which is no alias even though it can be entered.
    for (const char* name : {"to file", "to missing", "plain.desktop", "file.txt", "Target"})
        EXPECT_EQ(PaneLinkCommands::resolveAlias(item(name), *local), std::nullopt) << name;
    const auto server = makeServerLikeProvider();
    // The item is the same one that resolved above; the provider passed with it makes the
    // difference.
    EXPECT_EQ(PaneLinkCommands::resolveAlias(item("to folder"), *server), std::nullopt)
        << "servers have none";
}

TEST_F(PaneLinkCommandsTest, ServersAndEmptySelectionsMakeNoLinks)
{
    folder.write("a.txt");
    // The server-like provider shows a folder of this computer, so the checks at the end can look
    // for stray links on the disk.
    BridgedPane server(makeServerLikeProvider(), folder.path(), defaults, viewOptions, recentFolders,
                       transfers.queue());
    ASSERT_TRUE(server.waitForRows(1));
    EXPECT_FALSE(server.bridge->validateAction(C::makeAlias)) << "nothing selected";
    server.select("a.txt");
    ChangeRecorder changes;
    for (const auto& id : {C::makeAlias, C::makeSymbolicLink}) {
        EXPECT_FALSE(server.bridge->validateAction(id));
        // The command is sent although validation has just refused it, to show that performing it
        // makes no link either.
        server.send(id);
    }
    (void)waitUntil([] { return false; }, 200);
    EXPECT_TRUE(changes.changes.isEmpty());
    EXPECT_FALSE(exists(folder.filePath("a.txt alias")));
    EXPECT_FALSE(exists(folder.filePath("a.txt symlink")));
}
