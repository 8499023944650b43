/*
 * Runs the file commands of a pane against real files in temporary folders and checks what is on
 * disk, what the host was asked to show and what was announced. Copies and moves become jobs in a
 * transfer queue, so those tests wait until it is idle. Creating, renaming and deleting finish
 * later and report through a recorded change or an error in the host, so their tests note the
 * counts first and then wait for them to grow. Undo stacks belong to the window, which is why some
 * tests show the pane in one. Local and server-like providers are swapped to cover trash, URLs and
 * terminals.
 */
#include "CommandRouter.h"
#include "CommandsTestSupport.h"
#include "FakeTerminals.h"
#include "FilePasteboard.h"
#include "FileSystemProviderError.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneCommands.h"
#include "PaneFileCommands.h"
#include "Responder.h"
#include "SSHTerminalAccess.h"
#include "Sheets.h"
#include "ShellQuoting.h"
#include "TerminalAppError.h"
#include "TerminalScript.h"
#include "TestPaneHost.h"
#include "TransferJob.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
namespace C = Pallesk::PaneCommands;

namespace {

class PaneFileCommandsTest : public ::testing::Test {
protected:
    // The clipboard belongs to the whole application, so content left by one test would otherwise
    // reach the next one's paste.
    void SetUp() override { QApplication::clipboard()->clear(); }

    // Commands made for several hosts share the fixture's queue and settings, so a copy in one
    // pane and a paste in another show up in the same job list. The host is held by the test and
    // has to outlive the result.
    std::unique_ptr<PaneFileCommands> commandsFor(TestPaneHost& host)
    {
        return std::make_unique<PaneFileCommands>(
            host, PaneFileCommandServices{&transfers.queue(), nullptr, &settings});
    }
    // The command is sent without a sender. This returns before the work on the files has to be
    // done, so callers wait for a change, an error or an idle queue before they look at the disk.
    static void send(PaneFileCommands& commands, const QString& id)
    {
        Command command;
        command.id = id;
        commands.perform(command);
    }
    // Sends a command and waits for the change it announces (or an error it shows).
    void sendAndWait(PaneFileCommands& commands, const QString& id, const TestPaneHost& host)
    {
        // Both counts are taken before the command is sent. Taken afterwards, they might already
        // include the result, and the wait would run until it times out. A failed ASSERT in here
        // leaves only this helper; the calling test goes on.
        const auto changes = recorder.changes.size();
        const auto errors = host.errors.size();
        send(commands, id);
        ASSERT_TRUE(
            waitUntil([&] { return recorder.changes.size() > changes || host.errors.size() > errors; }));
        ASSERT_TRUE(transfers.waitUntilIdle());
    }
    [[nodiscard]] QList<TransferJobPtr> jobs() { return transfers.queue().jobs(); }
    // A file that can't be opened reads as empty, so a test that expects an empty file has to
    // check separately that it exists.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    PrivateTrash trash;
    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // The settings live in a folder of the test's own, which has to be declared before them
    // because its path is used while they are constructed.
    Defaults settings{QStringLiteral("commands-test"), settingsFolder.path()};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    std::shared_ptr<ServerLikeProvider> server = makeServerLikeProvider();
    ChangeRecorder recorder;
};

} // namespace

// Copies and moves

TEST_F(PaneFileCommandsTest, CopyAndMoveToTheOtherPaneGoThroughTheQueue)
{
    folder.write("left/a.txt", "a");
    folder.write("left/b.txt", "b");
    folder.makeFolder("right");
    TestPaneHost left(local, folder.filePath("left"));
    // The other pane uses a different provider, so that the request can be checked for the right
    // provider on each side. With two local panes, a mix-up would go unnoticed.
    TestPaneHost right(server, folder.filePath("right"));
    left.other = &right;
    // The job takes its undo stack from the window of the pane, so the pane needs one before the
    // command is sent.
    left.showInWindow();
    auto commands = commandsFor(left);

    left.select({"a.txt"});
    send(*commands, C::copyToOtherPane);
    // The job is in the list as soon as the command returns. Only the copying itself has to be
    // waited for, so the request can be checked first.
    ASSERT_EQ(jobs().size(), 1);
    const auto* request = jobs().first()->transferRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, TransferKind::copy);
    EXPECT_EQ(request->sourcePaths, QStringList{folder.filePath("left/a.txt")});
    EXPECT_EQ(request->sourceProvider, local);
    EXPECT_EQ(request->destinationFolder, folder.filePath("right"));
    EXPECT_EQ(request->destinationProvider, FileSystemProviderPtr(server));
    EXPECT_EQ(jobs().first()->undoManager.data(), FileUndo::undoStack(left.window()));
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(read(folder.filePath("right/a.txt")), "a");

    left.select({"b.txt"});
    send(*commands, C::moveToOtherPane);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("right/b.txt")));
    EXPECT_FALSE(exists(folder.filePath("left/b.txt")));
}

TEST_F(PaneFileCommandsTest, NothingIsQueuedWithoutOtherPaneOrSelection)
{
    folder.write("left/a.txt");
    TestPaneHost left(local, folder.filePath("left"));
    TestPaneHost right(local, folder.makeFolder("right"));
    auto commands = commandsFor(left);

    left.select({"a.txt"});
    // No other pane is set yet, so there is no destination although a file is selected. Below it
    // is the other way round: the destination is there and the selection is empty.
    send(*commands, C::copyToOtherPane); // single-pane mode
    send(*commands, C::moveToOtherPane);
    left.other = &right;
    left.select({});
    send(*commands, C::copyToOtherPane);
    send(*commands, C::duplicate);
    // One check covers all four commands. Finished jobs stay in the list too, so an empty list
    // means that nothing was ever queued.
    EXPECT_TRUE(jobs().isEmpty());
}

TEST_F(PaneFileCommandsTest, DuplicateAndSameFolderTransfersNumberCopiesWithoutAsking)
{
    // The name with 2 is taken beforehand, so the duplicate has to go on to 3 and the copy after
    // it to 4.
    folder.write("report.pdf", "pdf");
    folder.write("report 2.pdf", "older copy");
    TestPaneHost pane(local, folder.path());
    // The other pane shows the same folder, which makes source and destination folder equal for
    // the two transfers below.
    TestPaneHost twin(local, folder.path());
    pane.other = &twin;
    auto commands = commandsFor(pane);

    pane.select({"report.pdf"});
    send(*commands, C::duplicate);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(read(folder.filePath("report 3.pdf")), "pdf");

    pane.select({"report.pdf"});
    send(*commands, C::copyToOtherPane);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("report 4.pdf")));

    pane.select({"report.pdf"});
    // Moving a file to the folder it is in changes nothing: the job finishes normally, and the
    // original keeps its name instead of getting a number.
    send(*commands, C::moveToOtherPane);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(jobs().last()->state.kind(), TransferJob::State::Kind::finished);
    EXPECT_TRUE(exists(folder.filePath("report.pdf")));
    EXPECT_TRUE(transfers.alerts->questions.isEmpty());
}

TEST_F(PaneFileCommandsTest, CopyThenPasteGoesThroughFileURLs)
{
    folder.write("src/my file.txt", "text");
    folder.makeFolder("dst");
    TestPaneHost source(local, folder.filePath("src"));
    TestPaneHost target(server, folder.filePath("dst"));
    auto sourceCommands = commandsFor(source);
    auto targetCommands = commandsFor(target);

    // The space in the name makes sure that the path is encoded on its way to the clipboard and
    // decoded again on the way back.
    source.select({"my file.txt"});
    send(*sourceCommands, C::copy);
    const auto urls = QApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls.first().toString(QUrl::FullyEncoded),
              QUrl::fromLocalFile(folder.filePath("src/my file.txt")).toString(QUrl::FullyEncoded));

    send(*targetCommands, C::paste);
    ASSERT_EQ(jobs().size(), 1);
    const auto* request = jobs().first()->transferRequest();
    EXPECT_EQ(request->kind, TransferKind::copy);
    // The source is the local provider although the pasting pane shows a server: the clipboard
    // holds file URLs, and these name files of this computer.
    EXPECT_EQ(request->sourceProvider->id(), "local");
    EXPECT_EQ(request->destinationProvider->id(), server->id());
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(read(folder.filePath("dst/my file.txt")), "text");

    // The clipboard still holds the same URLs, and the source file is still there because the
    // paste only copied it. The command alone decides that the job is a move this time.
    send(*targetCommands, C::moveItemsHere);
    EXPECT_EQ(jobs().last()->transferRequest()->kind, TransferKind::move);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), urls) << "the clipboard stays as it was";
}

TEST_F(PaneFileCommandsTest, PastedURLsArePathsWithoutPercentEncoding)
{
    folder.write("a b/c.txt", "c");
    // The byte 0xFF can't occur in UTF-8, but a Linux file name may contain it. A path that went
    // through an ordinary text conversion would lose it and no longer name the file.
    const QByteArray oddName = "odd-\xff.txt";
    const auto odd = folder.filePath("a b/") + LocalPath::fromBytes(oddName);
    QFile::rename(folder.filePath("a b/c.txt"), odd);
    auto* data = new QMimeData;
    // The URL is put together by hand: the slashes stay, the space becomes %20 and the odd byte is
    // written as %FF. The https URL beside it has to be dropped, as it names no file.
    data->setUrls({QUrl(QStringLiteral("file://") + QUrl::toPercentEncoding(folder.filePath("a b/"), "/") +
                        QStringLiteral("odd-%FF.txt")),
                   QUrl("https://example.org/not-a-file")});
    QApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(FilePasteboard::filePaths(QApplication::clipboard()->mimeData()), QStringList{odd});
    EXPECT_EQ(FilePasteboard::path(FilePasteboard::fileURL(odd)), odd) << "bytes that are not UTF-8 survive";
    // Two things happen here: %20 is decoded to a space, and the slash at the end is cut off, so
    // that a folder's path looks like any other path.
    EXPECT_EQ(FilePasteboard::path(QUrl("file:///tmp/a%20b/")), "/tmp/a b");
}

TEST_F(PaneFileCommandsTest, CopyInAServerPaneLeavesTheClipboardAlone)
{
    folder.write("a.txt");
    // Text is put there first, because an empty clipboard could not show whether the command had
    // cleared it.
    QApplication::clipboard()->setText("kept");
    TestPaneHost pane(server, folder.path());
    auto commands = commandsFor(pane);
    pane.select({"a.txt"});
    send(*commands, C::copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasUrls());
}

// New folder and new file

TEST_F(PaneFileCommandsTest, NewItemsTakeTheFirstFreeNameAndAskForRename)
{
    // Both first choices are taken, so numbering has to begin at 2. For the file the number goes
    // before the extension: "untitled.txt" gives "untitled 2.txt".
    folder.makeFolder("untitled folder");
    folder.write("untitled.txt", "taken");
    TestPaneHost pane(local, folder.path());
    pane.showInWindow();
    auto commands = commandsFor(pane);

    sendAndWait(*commands, C::newFolder, pane);
    const auto newFolder = folder.filePath("untitled folder 2");
    EXPECT_TRUE(QFileInfo(newFolder).isDir());
    // The new folder is both selected and opened for renaming. The host only records these
    // requests, so the checks compare paths rather than a view.
    EXPECT_EQ(pane.pathsToSelect, QSet<QString>{newFolder});
    EXPECT_EQ(pane.pathToRename, newFolder);
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.path()}}));

    sendAndWait(*commands, C::newFolder, pane);
    EXPECT_TRUE(QFileInfo(folder.filePath("untitled folder 3")).isDir());

    sendAndWait(*commands, C::newFile, pane);
    const auto newFile = folder.filePath("untitled 2.txt");
    ASSERT_TRUE(QFileInfo(newFile).isFile());
    EXPECT_EQ(QFileInfo(newFile).size(), 0);
    EXPECT_EQ(pane.pathToRename, newFile);
    EXPECT_EQ(FileUndo::undoStack(pane.window())->count(), 0) << "new items register no undo";
    EXPECT_TRUE(pane.errors.isEmpty());
}

// A local provider whose probes miss one file, as when it appears just after the free name was looked for.
class LateArrivalProvider final : public LocalFileSystemProvider {
public:
    explicit LateArrivalProvider(QString unseen) : m_unseen(std::move(unseen)) {}
    // Throws for the one path as if nothing were there, while the file is on disk. The other
    // operations of the local provider are inherited unchanged and do meet it.
    FileItem item(const QString& path) override
    {
        if (path == m_unseen)
            throw FileSystemProviderError::notFound(path);
        return LocalFileSystemProvider::item(path);
    }

private:
    QString m_unseen;
};

TEST_F(PaneFileCommandsTest, NewFileNeverReplacesAFileThatTookTheNameAfterTheProbe)
{
    const auto arrived = folder.write("untitled.txt", "arrived");
    TestPaneHost pane(std::make_shared<LateArrivalProvider>(arrived), folder.path());
    auto commands = commandsFor(pane);
    // The probe reports "untitled.txt" as free, so the command tries to create it and finds it
    // taken. It has to move on to the next number, leaving the content alone and showing no error.
    sendAndWait(*commands, C::newFile, pane);
    EXPECT_EQ(read(arrived), "arrived");
    EXPECT_TRUE(QFileInfo(folder.filePath("untitled 2.txt")).isFile());
    EXPECT_EQ(pane.pathToRename, folder.filePath("untitled 2.txt"));
    EXPECT_TRUE(pane.errors.isEmpty());
}

TEST_F(PaneFileCommandsTest, AFailedNewFolderShowsTheErrorAndAnnouncesNothing)
{
    const auto gone = folder.makeFolder("gone");
    TestPaneHost inGone(server, gone);
    // The folder is removed after the host was set up with it, so the failure comes from creating
    // the new one, not from showing the pane.
    QDir(gone).removeRecursively();
    auto commands = commandsFor(inGone);
    const auto changes = recorder.changes.size();
    // No change is announced here, so the wait ends with the error. The count of changes taken
    // before has to be the same afterwards.
    sendAndWait(*commands, C::newFolder, inGone);
    ASSERT_EQ(inGone.errors.size(), 1);
    EXPECT_TRUE(isProviderError(inGone.errors.first(), FileSystemProviderError::Kind::notFound));
    EXPECT_FALSE(inGone.pathToRename);
    EXPECT_EQ(recorder.changes.size(), changes);
}

// Move to Trash and permanent deletion

TEST_F(PaneFileCommandsTest, TrashAsksNothingAndUndoBringsItemsBack)
{
    // Each file contains its own name, so reading it after the undo shows that the right content
    // came back under the right name.
    for (const auto* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        folder.write(name, name);
    TestPaneHost pane(local, folder.path());
    pane.showInWindow();
    auto commands = commandsFor(pane);
    pane.select({"b.txt", "c.txt"});
    sendAndWait(*commands, C::moveToTrash, pane);
    EXPECT_EQ(trash.listedBelow(folder.path()),
              (QStringList{folder.filePath("b.txt"), folder.filePath("c.txt")}));
    // The selection moves to the nearest row after the removed ones: with b and c gone, that is d.
    EXPECT_EQ(pane.pathsToSelect, QSet<QString>{folder.filePath("d.txt")});
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.path()}}));

    auto* stack = FileUndo::undoStack(pane.window());
    // The two files were trashed by one command and make one entry on the stack, so a single undo
    // brings both back.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Move to Trash");
    stack->undo();
    // Undo works on the files in the background, so the disk may be looked at only once the undo
    // is idle.
    ASSERT_TRUE(waitUntil([] { return FileUndo::shared().isIdle(); }));
    EXPECT_EQ(read(folder.filePath("b.txt")), "b.txt");
    EXPECT_TRUE(exists(folder.filePath("c.txt")));
    EXPECT_TRUE(trash.listedBelow(folder.path()).isEmpty());
}

TEST_F(PaneFileCommandsTest, TheFirstFailureStopsTheRemovalAndKeepsWhatWasDone)
{
    for (const auto* name : {"a.txt", "b.txt", "c.txt"})
        folder.write(name);
    TestPaneHost pane(local, folder.path());
    pane.showInWindow();
    auto commands = commandsFor(pane);
    pane.select({"a.txt", "b.txt", "c.txt"});
    // The file disappears behind the pane's back while its row is still selected. The removal
    // takes a, fails at b and does not go on to c.
    QFile::remove(folder.filePath("b.txt"));
    sendAndWait(*commands, C::moveToTrash, pane);
    EXPECT_FALSE(exists(folder.filePath("a.txt")));
    EXPECT_TRUE(exists(folder.filePath("c.txt")));
    EXPECT_EQ(pane.errors.size(), 1);
    EXPECT_EQ(pane.pathsToSelect, (QSet<QString>{folder.filePath("b.txt"), folder.filePath("c.txt")}))
        << "what was not removed stays selected";
    // The folder has changed even though the command failed, since a is gone. Without the
    // announcement the pane would go on listing it.
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.path()}}));
    EXPECT_EQ(FileUndo::undoStack(pane.window())->count(), 1) << "the trashed item stays undoable";
}

TEST_F(PaneFileCommandsTest, WithoutTrashTheDeletionIsConfirmedFirst)
{
    folder.write("a.txt");
    folder.write("b.txt");
    folder.write("c.txt");
    TestPaneHost pane(server, folder.path());
    auto commands = commandsFor(pane);
    pane.select({"a.txt"});
    // The question needs a window to appear in. Without one there can be no answer, and the file
    // has to stay.
    send(*commands, C::moveToTrash);
    EXPECT_TRUE(exists(folder.filePath("a.txt")))
        << "a pane without a window asks nothing and deletes nothing";

    pane.showInWindow();
    // Waits for the question, presses the button with the given title, waits until the box is gone
    // and returns the text it showed. If no box comes, it returns an empty string, so the caller's
    // comparison fails instead of a null pointer being used.
    const auto answer = [&](const QString& button) {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (box = pane.window()->findChild<QMessageBox*>()) != nullptr; }));
        if (!box)
            return QString();
        const auto text = box->text();
        for (auto* candidate : box->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
        // The box has to be gone before the next command is sent, or the next search could find
        // the old one.
        EXPECT_TRUE(waitUntil([&] { return pane.window()->findChild<QMessageBox*>() == nullptr; }));
        return text;
    };

    send(*commands, C::moveToTrash);
    EXPECT_EQ(answer("Cancel"), QStringLiteral("Delete “a.txt” permanently?"));
    EXPECT_TRUE(exists(folder.filePath("a.txt")));
    // After "Cancel" the optional is unset: the host was not asked to select anything. After the
    // deletion below it is set and holds an empty set, which is a request too.
    EXPECT_FALSE(pane.pathsToSelect);

    pane.select({"a.txt", "b.txt", "c.txt"});
    const auto changes = recorder.changes.size();
    send(*commands, C::moveToTrash);
    EXPECT_EQ(answer("Delete"), QStringLiteral("Delete 3 items permanently?"));
    // The answer only starts the deletion, so the files are checked after the change is announced.
    ASSERT_TRUE(waitUntil([&] { return recorder.changes.size() > changes; }));
    EXPECT_FALSE(exists(folder.filePath("a.txt")));
    EXPECT_FALSE(exists(folder.filePath("c.txt")));
    EXPECT_EQ(pane.pathsToSelect, QSet<QString>{}) << "nothing is left to select";
    EXPECT_EQ(FileUndo::undoStack(pane.window())->count(), 0) << "a permanent deletion has no undo";

    const auto alert = PaneFileCommands::makePermanentDeletionAlert({});
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("This location has no Trash. You can’t undo this action."));
    EXPECT_EQ(alert.buttons, (QStringList{"Delete", "Cancel"}));
    // A deletion that takes more names than the items show names them all.
    FileItem image;
    image.name = QStringLiteral("web:1");
    FileItem other;
    other.name = QStringLiteral("db:2");
    // One item stands for two names here. The question lists the names instead of the item,
    // because answering it removes both.
    EXPECT_EQ(PaneFileCommands::makePermanentDeletionAlert({image}, {"web:1", "web:latest"}).messageText,
              QStringLiteral("Delete “web:1” and “web:latest” permanently?"));
    // Two items take three names with them. The informative text lists all three in front of the
    // usual sentence about the Trash.
    EXPECT_EQ(PaneFileCommands::makePermanentDeletionAlert({image, other}, {"web:1", "web:latest", "db:2"})
                  .informativeText,
              QStringLiteral("This removes “web:1”, “web:latest” and “db:2”. This location has no Trash. You "
                             "can’t undo this action."));
    // The names are the same as the items show, so the plain question is enough and nothing is
    // listed a second time.
    EXPECT_EQ(PaneFileCommands::makePermanentDeletionAlert({image}, {"web:1"}).messageText,
              QStringLiteral("Delete “web:1” permanently?"));
}

TEST(DeleteBucketsAlertTest, ReturnAnswersCancel)
{
    QWidget window;
    window.show();
    FileItem bucket;
    bucket.name = QStringLiteral("photos");
    // One bucket and several may be worded differently, and the default button has to be "Cancel"
    // in both cases.
    for (const auto& buckets : {QList<FileItem>{bucket}, QList<FileItem>{bucket, bucket}}) {
        const auto alert = PaneFileCommands::makeDeleteBucketsAlert(buckets);
        // Buttons are counted from 0, so -1 means that there has been no answer yet. The callback
        // may come after the key press, hence the wait below.
        int chosen = -1;
        auto* box = Sheets::showAlert(&window, alert, [&](int button) { chosen = button; });
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return chosen != -1; }));
        // The number is looked up in the alert's own list of titles, so the check doesn't depend
        // on where "Cancel" stands in it.
        EXPECT_EQ(alert.buttons.value(chosen), QStringLiteral("Cancel")) << alert.messageText.toStdString();
    }
}

TEST(PathToSelectAfterRemovingTest, PicksTheNearestRemainingNeighbour)
{
    QList<FileItem> rows;
    // Ten rows with the paths /f/0 to /f/9, so the number of a row can be read off the expected
    // path.
    for (int index = 0; index < 10; ++index) {
        FileItem item;
        item.path = QStringLiteral("/f/%1").arg(index);
        item.name = QString::number(index);
        rows.append(item);
    }
    const auto removedRows = [&](const QList<int>& indexes) {
        QList<FileItem> removed;
        for (const int index : indexes)
            removed.append(rows.at(index));
        return removed;
    };
    struct Case {
        const char* name;
        QList<int> selected;
        std::optional<QString> expected;
    };
    // The row after the last selected one is taken, otherwise the one before the first. For rows 2
    // and 9 nothing follows 9, so the answer is row 1, although rows 3 to 8 remain in between.
    const Case cases[] = {
        {"rows 3 to 5 give row 6", {3, 4, 5}, "/f/6"},
        {"the last rows give the one before", {8, 9}, "/f/7"},
        {"rows between the selected ones are not taken", {2, 9}, "/f/1"},
        {"every row leaves nothing", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, std::nullopt},
        {"no selection leaves nothing", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaneFileCommands::pathToSelectAfterRemoving(rows, c.selected, removedRows(c.selected)),
                  c.expected)
            << c.name;
}

// Rename

TEST_F(PaneFileCommandsTest, RenameSelectsTheNewNameAndUndoesUnderItsTitle)
{
    folder.write("old.txt", "x");
    TestPaneHost pane(local, folder.path());
    pane.showInWindow();
    auto commands = commandsFor(pane);
    pane.select({"old.txt"});
    // The command only asks the host to start editing the row. The new name arrives in a separate
    // call to renameItem, which the test makes itself.
    send(*commands, C::renameSelection);
    EXPECT_EQ(pane.renamedRows, QList<int>{0});

    const auto changes = recorder.changes.size();
    commands->renameItem(pane.items().first(), "new.txt");
    ASSERT_TRUE(waitUntil([&] { return recorder.changes.size() > changes; }));
    EXPECT_TRUE(exists(folder.filePath("new.txt")));
    EXPECT_EQ(pane.pathsToSelect, QSet<QString>{folder.filePath("new.txt")});
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.path()}}));

    auto* stack = FileUndo::undoStack(pane.window());
    EXPECT_EQ(stack->undoText(), "Rename");
    // The undo entry was made by the rename on this window's stack, so undoing it has to give the
    // file its old name back.
    stack->undo();
    ASSERT_TRUE(waitUntil([] { return FileUndo::shared().isIdle(); }));
    EXPECT_TRUE(exists(folder.filePath("old.txt")));
    EXPECT_FALSE(exists(folder.filePath("new.txt")));

    // The number of selected items decides: one is edited in its row, several are handed to the
    // host's batch rename.
    folder.write("other.txt");
    pane.select({"old.txt", "other.txt"});
    send(*commands, C::renameSelection);
    EXPECT_EQ(pane.batchRenames, 1) << "several items go to the batch rename";
}

TEST_F(PaneFileCommandsTest, RenameNeverReplacesAnotherItemOnAnyProvider)
{
    for (const auto& provider : {local, FileSystemProviderPtr(server)}) {
        // Each provider gets a fresh folder, since the last step of a round leaves the file under
        // a different name.
        TemporaryFolder own;
        own.write("a.txt", "a");
        own.write("b.txt", "b");
        TestPaneHost pane(provider, own.path());
        auto commands = commandsFor(pane);
        const auto item = provider->item(own.filePath("a.txt"));
        const auto changes = recorder.changes.size();
        // The target name belongs to another file. Besides the error, a change is announced
        // although nothing moved, because the row may still show the typed name.
        commands->renameItem(item, "b.txt");
        ASSERT_TRUE(waitUntil([&] { return recorder.changes.size() > changes; }));
        ASSERT_EQ(pane.errors.size(), 1) << provider->id().toStdString();
        EXPECT_TRUE(isProviderError(pane.errors.first(), FileSystemProviderError::Kind::alreadyExists));
        EXPECT_EQ(read(own.filePath("b.txt")), "b");
        EXPECT_EQ(recorder.changes.last(), (FileSystemChange{provider->id(), {own.path()}}))
            << "the folder reloads to show the old name again";

        // On a disk that ignores letter case, "A.txt" and "a.txt" are the same file, so a simple
        // test for an existing target would refuse this rename.
        commands->renameItem(item, "A.txt");
        // The failed rename has already announced one change, so this waits for the second one.
        ASSERT_TRUE(waitUntil([&] { return recorder.changes.size() > changes + 1; }));
        EXPECT_EQ(pane.errors.size(), 1) << "a change of letter case goes through";
        EXPECT_EQ(read(own.filePath("A.txt")), "a");
    }
}

// This computer's files on a disk that refuses what FAT does.
class FATLikeProvider final : public LocalFileSystemProvider {
public:
    // Four characters are refused: the double quote, the colon, the asterisk and the question
    // mark. The path is ignored, so the rule holds for the whole disk.
    QString refusedNameCharacters(const QString&) override { return QStringLiteral("\":*?"); }
};

TEST_F(PaneFileCommandsTest, ANameTheDiskRefusesIsRefusedBeforeAnythingMoves)
{
    folder.write("a.txt", "a");
    TestPaneHost pane(std::make_shared<FATLikeProvider>(), folder.path());
    pane.showInWindow();
    auto commands = commandsFor(pane);
    const auto changes = recorder.changes.size();
    // The colon is on the refused list. The name is checked before the disk is touched, so the
    // user gets an explanation instead of an error from the file system.
    commands->renameItem(pane.provider()->item(folder.filePath("a.txt")), "a:b.txt");
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (box = pane.window()->findChild<QMessageBox*>()) != nullptr; }));
    EXPECT_EQ(box->text(), QStringLiteral("Not a valid name"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("A name on this disk can’t contain “:”."));
    box->close();
    EXPECT_TRUE(exists(folder.filePath("a.txt")));
    // This differs from a name that is taken: there the folder is announced for a reload, here the
    // rename never began. The message is a sheet of its own, so the host's list of errors stays
    // empty too.
    EXPECT_EQ(recorder.changes.size(), changes) << "nothing changed";
    EXPECT_TRUE(pane.errors.isEmpty());
}

// Get Info, Copy URL and Open in Terminal

namespace {

class RecordingResponder final : public Responder {
public:
    // Accepts one id only. A command that arrives here must therefore have been sent as
    // showInspector, whatever the test sent to the pane.
    bool respondsToCommand(const QString& id) const override { return id == C::showInspector; }
    void performCommand(const Command& command) override { commands.append(command); }
    QList<Command> commands;
};

// A server provider reached over ssh, as the SFTP provider is.
class SSHServerProvider final : public ServerLikeProvider, public SSHTerminalAccess {
public:
    // The apostrophe in the id and the slash in the host below are there on purpose: both need
    // care when they end up in a script or in its file name.
    SSHServerProvider() : ServerLikeProvider(QStringLiteral("sftp://it's.example.org")) {}
    std::optional<QString> sshTerminalHost() const override { return host; }
    // The "--" ends the options of ssh, so a host that began with a dash would not be read as one.
    // The remote command follows as a single argument.
    QStringList sshTerminalArguments(const QString& remoteCommand) const override
    {
        return {"-t", "--", "example/host", remoteCommand};
    }
    std::optional<QString> host = QStringLiteral("example/host");
};

} // namespace

TEST_F(PaneFileCommandsTest, GetInfoAsksTheInspectorThroughTheCommandChain)
{
    TestPaneHost pane(local, folder.path());
    pane.showInWindow();
    RecordingResponder windowResponder;
    // The responder is attached to the window, so the command has to travel up from the pane to
    // reach it.
    CommandRouter::shared().registerResponder(pane.window(), &windowResponder);
    auto commands = commandsFor(pane);
    send(*commands, C::getInfo);
    // Unregistered before the first ASSERT, which could leave the test early. The responder is a
    // local object, and the router would keep a pointer to it.
    CommandRouter::shared().unregisterResponder(pane.window());
    ASSERT_EQ(windowResponder.commands.size(), 1);
    // The test sent the command without a sender, so the file view was filled in on the way. It
    // tells the inspector which pane is asking.
    EXPECT_EQ(windowResponder.commands.first().sender.data(), pane.fileView());
}

TEST_F(PaneFileCommandsTest, CopyURLPutsOneProviderURLPerLine)
{
    for (const auto* name : {"a.txt", "b c.txt", "d.txt"})
        folder.write(name);
    TestPaneHost pane(server, folder.path());
    auto commands = commandsFor(pane);
    pane.select({"a.txt", "b c.txt", "d.txt"});
    send(*commands, C::copyURL);
    // Slashes are kept while the rest of the path is encoded, so the expected text is right for
    // whatever folder the test was given.
    const auto base =
        QStringLiteral("sftp://tester@example.org") + QUrl::toPercentEncoding(folder.path(), "/");
    // The lines are in the order of the rows, the space in "b c.txt" becomes %20, and no line
    // break follows the last URL.
    EXPECT_EQ(QApplication::clipboard()->text(), base + "/a.txt\n" + base + "/b%20c.txt\n" + base + "/d.txt");

    pane.select({});
    send(*commands, C::copyURL);
    EXPECT_EQ(QApplication::clipboard()->text(), base) << "without a selection: the shown folder";

    server->hasURLs = false;
    send(*commands, C::copyURL);
    EXPECT_EQ(QApplication::clipboard()->text(), base) << "no URLs leave the clipboard as it was";
}

TEST_F(PaneFileCommandsTest, OpenInTerminalOpensTheSelectedFolderOrTheShownOne)
{
    FakeTerminals fakes;
    fakes.install("gnome-terminal");
    folder.makeFolder("one");
    folder.makeFolder("two");
    folder.write("file.txt");
    TestPaneHost pane(local, folder.path());
    auto commands = commandsFor(pane);
    struct Case {
        QStringList selection;
        QString expected;
    };
    // A selection counts only if it is exactly one folder. A file or two folders fall back to the
    // shown folder, the same as no selection.
    const Case cases[] = {
        {{"one"}, folder.filePath("one")},
        {{}, folder.path()},
        {{"file.txt"}, folder.path()},
        {{"one", "two"}, folder.path()},
    };
    for (const auto& c : cases) {
        pane.select(c.selection);
        send(*commands, C::openInTerminal);
        const auto record = fakes.waitForRecord();
        ASSERT_TRUE(record) << c.selection.join(",").toStdString();
        EXPECT_EQ(record->arguments, QStringList{"--working-directory=" + c.expected});
    }
    EXPECT_TRUE(pane.errors.isEmpty());
}

TEST_F(PaneFileCommandsTest, OpenInTerminalWithoutATerminalShowsAnError)
{
    // Nothing is installed in this set of terminals, so the search for one has to fail whatever
    // the machine offers.
    FakeTerminals none;
    TestPaneHost pane(local, folder.path());
    auto commands = commandsFor(pane);
    send(*commands, C::openInTerminal);
    ASSERT_TRUE(waitUntil([&] { return !pane.errors.isEmpty(); }));
    // The host keeps errors as exception pointers. Throwing one again is the way to get at its
    // type and kind.
    try {
        std::rethrow_exception(pane.errors.first());
    } catch (const TerminalAppError& error) {
        EXPECT_EQ(error.kind(), TerminalAppError::Kind::notInstalled);
    } catch (...) {
        ADD_FAILURE() << "another error";
    }
}

TEST_F(PaneFileCommandsTest, AServerFolderOpensThroughAnSSHScript)
{
    FakeTerminals fakes;
    fakes.install("xterm");
    auto provider = std::make_shared<SSHServerProvider>();
    // Three answers: a local folder opens directly, a server with ssh access opens through a
    // script, and a server without it can't be opened.
    EXPECT_TRUE(PaneFileCommands::canOpenInTerminal(*local));
    EXPECT_TRUE(PaneFileCommands::canOpenInTerminal(*provider));
    EXPECT_FALSE(PaneFileCommands::canOpenInTerminal(*server));

    // The apostrophe would end a single-quoted string in a shell, so the path works only if it is
    // quoted properly.
    const auto shown = folder.makeFolder("it's");
    TestPaneHost pane(provider, shown);
    auto commands = commandsFor(pane);
    send(*commands, C::openInTerminal);
    const auto record = fakes.waitForRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->arguments.size(), 2);
    EXPECT_EQ(record->arguments.first(), "-e");
    // The terminal gets the path of a script rather than a long command line, so the test reads
    // the script to see what would be run.
    const QFileInfo script(record->arguments.last());
    EXPECT_EQ(script.absolutePath(), TerminalScript::folderPath());
    EXPECT_TRUE(script.fileName().startsWith("example-host-")) << "a \"/\" of the host becomes \"-\"";
    // Changes to the folder and then replaces the remote shell with a login shell, which leaves
    // the user at a prompt there. The path is quoted here for the remote shell, and the whole
    // command is quoted once more below for the local one.
    const auto remote = "cd " + shellQuoted(shown) + " && exec \"$SHELL\" -l";
    // The script deletes itself first and then becomes ssh through exec. It has to be in this
    // order, since nothing after the exec line would run.
    EXPECT_EQ(read(script.filePath()),
              "#!/bin/sh\nrm -f \"$0\"\nexec " +
                  shellCommandLine({"/usr/bin/ssh", "-t", "--", "example/host", remote}).toUtf8() + "\n");
    QFile::remove(script.filePath());

    // The host is read again for each command, so a server that loses its destination stops
    // offering a terminal. The wait has a limit of its own because no record is expected.
    provider->host.reset();
    EXPECT_FALSE(PaneFileCommands::canOpenInTerminal(*provider));
    send(*commands, C::openInTerminal);
    EXPECT_FALSE(fakes.waitForRecord(300)) << "without a destination nothing opens";
}
