/*
 * Checks which operation a drop gets, which folder it lands in, what data a drag carries and what
 * its end announces. Most tests put DragPanes over folders of one temporary tree, start a drag in
 * one pane and ask another to validate the drop. Others send real drag events to a viewport or
 * accept a drop and follow the queued job to the files on disk. Local and server-like panes can
 * show the same folders, so a differing result comes from the provider and not from the files.
 */
#include "CommandsTestSupport.h"
#include "DragPane.h"
#include "FilePasteboard.h"
#include "LocalFileSystemProvider.h"
#include "PaneDragAndDrop.h"
#include "TestPaneHost.h"
#include "TransferJob.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

constexpr Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;

class DragAndDropTest : public ::testing::Test {
protected:
    // Describes a drag by its source view and leaves the data null, so what is dragged has to come
    // from the drag begun in that pane. Call beginDragging on it first.
    PaneDragAndDrop::DropInfo fromPane(DragPane& pane, Qt::DropActions offered = both) const
    {
        return {pane.view, nullptr, offered};
    }

    // Declared first and so destroyed last, after the queue whose jobs work on files in it. The
    // panes are locals of the tests and go before either.
    TemporaryFolder folder;
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
    std::shared_ptr<ServerLikeProvider> server = makeServerLikeProvider();
    ChangeRecorder recorder;
};

} // namespace

TEST_F(DragAndDropTest, TheOperationFollowsProvidersVolumesAndOfferedOperations)
{
    folder.write("left/a.txt");
    folder.makeFolder("right");
    DragPane left(local, folder.filePath("left"), transfers.queue());
    DragPane right(local, folder.filePath("right"), transfers.queue());
    // Same folders on disk as the two local panes, but with another provider identity, which is
    // what the checks below vary.
    DragPane serverLeft(server, folder.filePath("left"), transfers.queue());
    DragPane serverRight(server, folder.filePath("right"), transfers.queue());
    const auto target = folder.filePath("right");

    left.beginDragging({"a.txt"});
    EXPECT_EQ(right.dragAndDrop.validateDrop(fromPane(left), target), Qt::MoveAction) << "same volume moves";
    // Ctrl narrows copy and move to copy alone, Shift narrows them to move alone; validateDrop
    // then sees just what is left.
    const auto copyOnly = PaneDragAndDrop::narrowed(both, Qt::ControlModifier);
    EXPECT_EQ(right.dragAndDrop.validateDrop(fromPane(left, copyOnly), target), Qt::CopyAction)
        << "Ctrl copies";
    EXPECT_EQ(PaneDragAndDrop::narrowed(both, Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(serverRight.dragAndDrop.validateDrop(fromPane(left), target), Qt::CopyAction)
        << "to another provider copies";

    serverLeft.beginDragging({"a.txt"});
    EXPECT_EQ(right.dragAndDrop.validateDrop(fromPane(serverLeft), target), Qt::CopyAction)
        << "from a server copies, even when moving is offered";
    // Copying between providers is a preference, not a ban on moving: when move is the one action
    // offered, the answer is move.
    EXPECT_EQ(right.dragAndDrop.validateDrop(fromPane(serverLeft, Qt::MoveAction), target), Qt::MoveAction);
    EXPECT_EQ(serverRight.dragAndDrop.validateDrop(fromPane(serverLeft), target), Qt::MoveAction)
        << "within one server moves";

    // Needs a second volume. The check is left out where /dev/shm is missing or the test folder
    // lies on the same volume.
    if (QDir("/dev/shm").exists() &&
        !PaneDragAndDrop::isOnSameVolume(folder.filePath("left/a.txt"), "/dev/shm")) {
        QTemporaryDir otherVolume("/dev/shm/pallesk-XXXXXX");
        DragPane far(local, otherVolume.path(), transfers.queue());
        // The drag begun in the left pane at the start still counts here, although serverLeft
        // began one since: the state belongs to the pane.
        EXPECT_EQ(far.dragAndDrop.validateDrop(fromPane(left), otherVolume.path()), Qt::CopyAction)
            << "another volume copies";
    }
}

TEST_F(DragAndDropTest, DropsWhereTheItemsAlreadyAreAreRefused)
{
    folder.write("shown/a.txt");
    folder.makeFolder("shown/sub/inner");
    DragPane pane(local, folder.filePath("shown"), transfers.queue());
    // Shows the inside of sub, because folder() looks a name up among the rows of its own pane,
    // and inner is a row only there.
    DragPane other(local, folder.filePath("shown/sub"), transfers.queue());
    const auto shown = folder.filePath("shown");

    pane.beginDragging({"a.txt"});
    EXPECT_EQ(pane.dragAndDrop.validateDrop(fromPane(pane), shown), Qt::IgnoreAction)
        << "moving into its folder";
    // With copy alone offered the same target is accepted, so the refusal above concerns the move
    // and not the folder.
    EXPECT_EQ(pane.dragAndDrop.validateDrop(fromPane(pane, Qt::CopyAction), shown), Qt::CopyAction)
        << "copying into its folder makes a copy";

    // Begins a new drag in the same pane, which takes the place of a.txt.
    pane.beginDragging({"sub"});
    EXPECT_EQ(pane.dragAndDrop.validateDrop(fromPane(pane), pane.folder("sub")), Qt::IgnoreAction)
        << "a folder onto its own row";
    EXPECT_EQ(other.dragAndDrop.validateDrop(fromPane(pane), other.folder("inner")), Qt::MoveAction)
        << "into its own subfolder is left to the transfer, which refuses it";
}

TEST_F(DragAndDropTest, TheTargetFolderIsAFolderRowOrTheShownFolder)
{
    folder.write("shown/file.txt");
    folder.makeFolder("shown/folder");
    DragPane pane(local, folder.filePath("shown"), transfers.queue());
    const auto shown = folder.filePath("shown");
    EXPECT_EQ(pane.dragAndDrop.dropTargetFolderPath(pane.row("folder"), true),
              folder.filePath("shown/folder"));
    EXPECT_EQ(pane.dragAndDrop.dropTargetFolderPath(pane.row("folder"), false), shown) << "between rows";
    // A file cannot hold the drop, so even a drop right on its row falls back to the shown folder.
    EXPECT_EQ(pane.dragAndDrop.dropTargetFolderPath(pane.row("file.txt"), true), shown);
    // Row -1 stands for no row at all.
    EXPECT_EQ(pane.dragAndDrop.dropTargetFolderPath(-1, false), shown) << "empty space";
}

TEST_F(DragAndDropTest, SomePanesRefuseEveryDrop)
{
    folder.write("src/a.txt");
    folder.makeFolder("dst/folder");
    DragPane source(local, folder.filePath("src"), transfers.queue());
    source.beginDragging({"a.txt"});
    const auto dst = folder.filePath("dst");

    // One reason to refuse. setUp runs after the pane is built and switches a flag of its host or
    // its provider; target is the folder the drop is checked against.
    struct Case {
        const char* name;
        std::function<void(DragPane&, ServerLikeProvider&)> setUp;
        QString target;
        Qt::DropAction expected;
    };
    // The source is local and the target a server-like provider, so a permitted drop is a copy, as
    // the last case shows. The other cases get IgnoreAction because of what their setUp changed.
    // Search results have no folder of their own to drop into, yet a folder among the rows can
    // still take items.
    const Case cases[] = {
        {"read-only", [](DragPane& p, ServerLikeProvider&) { p.host.readOnly = true; }, dst,
         Qt::IgnoreAction},
        {"managed objects", [](DragPane&, ServerLikeProvider& s) { s.managedObjects = true; }, dst,
         Qt::IgnoreAction},
        {"bucket list", [&](DragPane&, ServerLikeProvider& s) { s.folderWithoutFiles = dst; }, dst,
         Qt::IgnoreAction},
        {"tagged-items root", [](DragPane& p, ServerLikeProvider&) { p.host.taggedItemsRoot = true; },
         "/.Pallesk Tagged Items", Qt::IgnoreAction},
        {"search results, empty space", [](DragPane& p, ServerLikeProvider&) { p.host.fileSearch = true; },
         dst, Qt::IgnoreAction},
        {"search results, a folder row", [](DragPane& p, ServerLikeProvider&) { p.host.fileSearch = true; },
         folder.filePath("dst/folder"), Qt::CopyAction},
    };
    for (const auto& c : cases) {
        // A new provider and pane for each case, so a flag set by one does not reach the next.
        auto provider = makeServerLikeProvider();
        DragPane target(provider, dst, transfers.queue());
        c.setUp(target, *provider);
        EXPECT_EQ(target.dragAndDrop.validateDrop(fromPane(source), c.target), c.expected) << c.name;
    }
}

TEST_F(DragAndDropTest, DragDataAndTheEndOfADrag)
{
    folder.write("shown/a.txt");
    folder.write("shown/b.txt");
    DragPane pane(local, folder.filePath("shown"), transfers.queue());
    // mimeData takes row numbers, here a.txt at 0 and b.txt at 1. The caller owns the result,
    // hence the unique_ptr.
    std::unique_ptr<QMimeData> data(pane.dragAndDrop.mimeData({0, 1}));
    ASSERT_TRUE(data);
    EXPECT_EQ(FilePasteboard::filePaths(data.get()),
              (QStringList{folder.filePath("shown/a.txt"), folder.filePath("shown/b.txt")}));

    DragPane onServer(server, folder.filePath("shown"), transfers.queue());
    std::unique_ptr<QMimeData> serverData(onServer.dragAndDrop.mimeData({0}));
    EXPECT_FALSE(serverData->hasUrls()) << "server items are no local files";
    // A server item travels as its path in UTF-8 under a private type, since a file URL would
    // point other programs at a local file.
    EXPECT_EQ(serverData->data(PaneDragAndDrop::serverItemPathType), folder.filePath("shown/a.txt").toUtf8());

    auto managed = makeServerLikeProvider();
    managed->managedObjects = true;
    DragPane containers(managed, folder.filePath("shown"), transfers.queue());
    EXPECT_EQ(containers.dragAndDrop.mimeData({0}), nullptr) << "managed objects are not dragged";

    // Named in reverse on purpose: the dragged paths come back in the order of the rows.
    pane.beginDragging({"b.txt", "a.txt"});
    EXPECT_EQ(pane.dragAndDrop.draggedPaths(),
              (QStringList{folder.filePath("shown/a.txt"), folder.filePath("shown/b.txt")}));
    // The count before the drag ends. Ending as a copy must leave it unchanged, because the source
    // folder loses nothing; ending as a move must raise it.
    const auto changes = recorder.changes.size();
    pane.dragAndDrop.draggingSessionEnded(Qt::CopyAction);
    EXPECT_TRUE(pane.dragAndDrop.draggedPaths().isEmpty());
    EXPECT_EQ(recorder.changes.size(), changes);
    pane.beginDragging({"a.txt"});
    pane.dragAndDrop.draggingSessionEnded(Qt::MoveAction);
    ASSERT_TRUE(waitUntil([&] { return recorder.changes.size() > changes; }));
    // The change names the folder the items left, not the items themselves.
    EXPECT_EQ(recorder.changes.last(), (FileSystemChange{"local", {folder.filePath("shown")}}));
}

// Drops of another program's files arrive as events with file URLs and no source.
TEST_F(DragAndDropTest, DroppedFileURLsOfAnotherProgramAreQueued)
{
    // Lies outside the shown folder but in the same temporary tree, so an unmodified drop can move
    // it.
    const auto outside = folder.write("outside/photo.jpg", "jpg");
    folder.makeFolder("shown/album");
    DragPane pane(local, folder.filePath("shown"), transfers.queue());
    auto* viewport = pane.view->viewport();
    // visualRect answers in viewport coordinates, the same ones the events below use, as they are
    // sent to the viewport.
    const auto albumRow = pane.view->visualRect(pane.model.index(pane.row("album"), 0));

    // A drag in the order the application delivers it: enter, move, then the drop; each answers whether the
    // view took the event and with which operation.
    const auto send = [&](QEvent::Type type, Qt::DropActions offered, Qt::KeyboardModifiers modifiers,
                          const QMimeData* data, QPoint at) {
        if (type == QEvent::Drop) {
            QDropEvent event(at, offered, data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(viewport, &event);
            return std::make_pair(event.isAccepted(), event.dropAction());
        }
        QDragMoveEvent event(at, offered, data, Qt::LeftButton, modifiers, type);
        if (type == QEvent::DragEnter) {
            // An enter has to be a real QDragEnterEvent, because Qt casts the event to that class
            // by its type.
            QDragEnterEvent enter(at, offered, data, Qt::LeftButton, modifiers);
            QApplication::sendEvent(viewport, &enter);
            return std::make_pair(enter.isAccepted(), enter.dropAction());
        }
        QApplication::sendEvent(viewport, &event);
        return std::make_pair(event.isAccepted(), event.dropAction());
    };
    // Runs the whole sequence and answers for the drop alone.
    const auto dropAt = [&](Qt::DropActions offered, Qt::KeyboardModifiers modifiers, const QMimeData* data,
                            QPoint at) {
        send(QEvent::DragEnter, offered, modifiers, data, at);
        send(QEvent::DragMove, offered, modifiers, data, at);
        return send(QEvent::Drop, offered, modifiers, data, at);
    };

    std::unique_ptr<QMimeData> data(FilePasteboard::makeData({outside}));
    const auto onAlbum = albumRow.center();
    EXPECT_TRUE(send(QEvent::DragEnter, both, Qt::NoModifier, data.get(), onAlbum).first);
    // The hover already has to report copy under Ctrl, since this is the action the user sees
    // before letting go.
    const auto hover = send(QEvent::DragMove, both, Qt::ControlModifier, data.get(), onAlbum);
    EXPECT_TRUE(hover.first);
    EXPECT_EQ(hover.second, Qt::CopyAction);
    const auto dropped = send(QEvent::Drop, both, Qt::ControlModifier, data.get(), onAlbum);
    EXPECT_TRUE(dropped.first);
    // The job is in the queue as soon as the drop event returns; the files follow later, so the
    // disk is checked after waitUntilIdle.
    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    const auto* request = transfers.queue().jobs().first()->transferRequest();
    EXPECT_EQ(request->kind, TransferKind::copy);
    EXPECT_EQ(request->sourceProvider->id(), "local");
    // The drop hit the album row, so the job goes into that folder and not into the shown one.
    EXPECT_EQ(request->destinationFolder, folder.filePath("shown/album"));
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("shown/album/photo.jpg")));
    // A copy leaves the source in place, and the second drop below needs it again.
    EXPECT_TRUE(exists(outside));

    // The same file moves when moving is allowed and the volume is the same.
    const auto below = dropAt(both, Qt::NoModifier, data.get(), QPoint(5, viewport->height() - 5));
    // The point is 5 pixels above the lower edge, well below the single album row, so the file
    // goes to the shown folder.
    EXPECT_TRUE(below.first);
    EXPECT_EQ(below.second, Qt::MoveAction);
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("shown/photo.jpg")));
    EXPECT_FALSE(exists(outside));

    QMimeData text;
    text.setText("no files");
    // Entering is accepted even without files; it is the move event, where a position is known,
    // that turns the drag down.
    EXPECT_TRUE(send(QEvent::DragEnter, both, Qt::NoModifier, &text, onAlbum).first);
    EXPECT_FALSE(send(QEvent::DragMove, both, Qt::NoModifier, &text, onAlbum).first) << "nothing to take";
    EXPECT_FALSE(send(QEvent::Drop, both, Qt::NoModifier, &text, onAlbum).first);
    // Still the copy and the move from above: the text has queued nothing.
    EXPECT_EQ(transfers.queue().jobs().size(), 2);
}

TEST_F(DragAndDropTest, AServerItemDroppedOnALocalPaneIsCopiedByAJob)
{
    folder.write("served/a.txt", "from the server");
    folder.makeFolder("here");
    DragPane onServer(server, folder.filePath("served"), transfers.queue());
    DragPane here(local, folder.filePath("here"), transfers.queue());
    // Made before the drag begins; the drop below carries both this data and the source view, as a
    // drag inside the application does.
    std::unique_ptr<QMimeData> data(onServer.dragAndDrop.mimeData({0}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->formats().contains(PaneDragAndDrop::serverItemPathType));
    onServer.beginDragging({"a.txt"});

    const PaneDragAndDrop::DropInfo drop{onServer.view, data.get(), both};
    EXPECT_EQ(here.dragAndDrop.validateDrop(drop, folder.filePath("here")), Qt::CopyAction);
    // validateDrop only answers which action would apply; acceptDrop is what queues the job.
    ASSERT_TRUE(here.dragAndDrop.acceptDrop(drop, folder.filePath("here")));
    ASSERT_EQ(transfers.queue().jobs().size(), 1);
    const auto* request = transfers.queue().jobs().first()->transferRequest();
    EXPECT_EQ(request->kind, TransferKind::copy);
    // The job has to read through the server's provider. The path alone would not show a mistake,
    // as it exists on the local disk too.
    EXPECT_EQ(request->sourceProvider->id(), server->id());
    EXPECT_EQ(request->sourcePaths, QStringList{folder.filePath("served/a.txt")});
    ASSERT_TRUE(transfers.waitUntilIdle());
    EXPECT_TRUE(exists(folder.filePath("here/a.txt")));
}
