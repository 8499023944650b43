// The file commands on every view of a real pane: the icon grid and the current column start drags of the
// selection; the list, the grid and the current column take drops by the same rules and highlight where a
// drop would go; arriving items are dimmed in every view and the list shows how far each one is; the grid's
// context menu and inline rename act on its items.
#include "CommandsTestSupport.h"
#include "Defaults.h"
#include "FileCollectionView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "FileDropHighlight.h"
#include "FileListModel.h"
#include "FileTableView.h"
#include "FileViewKeys.h"
#include "FolderViewOptionsStore.h"
#include "ListColumn.h"
#include "LocalFileSystemProvider.h"
#include "NavigationIntent.h"
#include "NotificationCenter.h"
#include "PaneColumnView.h"
#include "PaneCommandBridge.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneDragAndDrop.h"
#include "PaneFileCommands.h"
#include "PaneFileViews.h"
#include "PromisedFilesReceiver.h"
#include "RecentFolderStore.h"
#include "TransferJob.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {

// A started pane with its three file views and its file commands, wired as the pane's view wires them.
struct ViewsPane {
    // The job list is passed as a callback because the pane asks for it again on later changes.
    // Tests without arriving items leave it out.
    ViewsPane(FileSystemProviderPtr provider, const QString& path, Defaults& defaults,
              FolderViewOptionsStore& viewOptions, RecentFolderStore& recentFolders, TransferQueue& queue,
              std::function<QList<TransferJobPtr>()> arrivingJobs = {})
        : controller(std::move(provider), path, FileViewMode::list,
                     PaneServices{&defaults, &viewOptions, &recentFolders})
    {
        list = new FileTableView(&window);
        // The model goes in before the selection model: setModel gives a Qt view a new selection
        // model of its own, which would displace the shared one.
        list->setModel(&controller.model());
        list->setSelectionModel(&controller.selectionModel());
        views = std::make_unique<PaneFileViews>(controller, &window);
        views->setListView(list);
        // All three views get the same fixed size, so points given in numbers, such as 600, 380,
        // mean the same in each test without waiting for a layout.
        for (QWidget* view : {static_cast<QWidget*>(list), static_cast<QWidget*>(views->iconView()),
                              static_cast<QWidget*>(views->columnsView())})
            view->setGeometry(0, 0, 700, 400);
        window.resize(700, 400);
        window.show();
        controller.hasWindow = [] { return true; };
        // The bridge reaches the views through these callbacks. They look things up at the time of
        // the call, so they follow a change of view mode.
        PaneCommandBridge::ViewAccess access;
        access.window = [this] { return &window; };
        access.currentFileView = [this] {
            return qobject_cast<QAbstractItemView*>(views->currentFileView());
        };
        access.nameIndex = [this](int row) { return controller.model().index(row, 0); };
        // Only the grid gives a rectangle for the name here; the other modes answer with an empty
        // one.
        access.nameRect = [this](int row) {
            return controller.viewMode() == FileViewMode::icons ? views->iconView()->titleRect(row) : QRect();
        };
        access.offersPromisedFiles = [](const QMimeData* data) {
            return PromisedFilesReceiver::offersPromises(data);
        };
        access.receivePromisedFiles = [this](const QMimeData* data, const QString& folderPath) {
            return views->receivePromisedFiles(data, folderPath, nullptr);
        };
        PaneCommandBridge::Services services{&queue, nullptr, {}};
        services.arrivingJobs = std::move(arrivingJobs);
        bridge = new PaneCommandBridge(controller, access, std::move(services));
        // The list was handed to the views from outside and is installed separately; the second
        // call takes in the grid and the columns.
        bridge->installOn(list);
        bridge->installOn(*views);
        views->keyHandler = [](QKeyEvent* event, QWidget* view, const std::function<void(bool)>& moveFocus) {
            return handleFileViewKeyDown(*event, view, moveFocus);
        };
        // Comes last, so that the views and commands are already connected when the first listing
        // arrives.
        controller.start();
    }
    // Runs while the views and the window still exist. The members go after it in reverse order:
    // the views, the window with its list, and the controller with the shared model last.
    ~ViewsPane() { controller.tearDown(); }

    bool waitForRows(int count)
    {
        // The count alone would not do: while a reload runs, the old listing may happen to have
        // the number asked for. Arriving rows are not items and don't count here.
        return waitUntil([&] { return !controller.isLoading() && controller.items().size() == count; });
    }
    // Looks among the listed items only, so the name of an arriving row gives -1, like any unknown
    // name.
    int row(const QString& name) const
    {
        for (int index = 0; index < controller.items().size(); ++index)
            if (controller.items().at(index).name == name)
                return index;
        return -1;
    }
    // The events are processed so that the newly shown view is laid out before a test asks it for
    // positions.
    void show(FileViewMode mode)
    {
        controller.setViewMode(mode);
        QApplication::processEvents();
    }
    QAbstractItemView* shownView() const
    {
        return qobject_cast<QAbstractItemView*>(views->currentFileView());
    }
    // The point is in the coordinates of the shown view's viewport, so show() must have set the
    // mode first. The item must be listed.
    QPoint centreOf(const QString& name)
    {
        QAbstractItemView* view = shownView();
        return view->visualRect(controller.model().index(row(name), 0)).center();
    }

    // Declared first and so destroyed last: the views below use its model and selection model
    // until they are gone themselves.
    PaneController controller;
    QWidget window;
    FileTableView* list = nullptr;
    std::unique_ptr<PaneFileViews> views;
    PaneCommandBridge* bridge = nullptr;
};

// A view that can't highlight gives the default value, which is also what no highlight looks like.
// Tests for a highlight therefore compare with a particular one.
FileDropHighlight highlightOf(QAbstractItemView* view)
{
    auto* highlighting = dynamic_cast<FileDropHighlighting*>(view);
    return highlighting ? highlighting->dropHighlight() : FileDropHighlight();
}

// A drag of data hovering at point of the view, then (when drop is set) dropped there; answers whether the
// hovering drag was accepted.
bool dragOver(QAbstractItemView* view, const QPoint& point, QMimeData& data, Qt::DropActions offered)
{
    // Enter comes before move, as in a real drag, but the answer is that of the move: a view may
    // take the drag as a whole and still refuse it at this point. Both are sent directly, so the
    // view has reacted when this returns.
    QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    return move.isAccepted();
}

// Sends the drop alone. Callers hover at the same point with dragOver first, as a real drag would,
// which also sets the highlight that the drop must clear.
bool dropAt(QAbstractItemView* view, const QPoint& point, QMimeData& data, Qt::DropActions offered)
{
    QDropEvent drop(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    return drop.isAccepted();
}

class PaneViewsCommandsTest : public ::testing::Test {
protected:
    // The shown folder gets three rows: the empty folder alpha, the file notes.txt, and the folder
    // sub with a file in it. Hence the waits for three rows in the tests.
    void SetUp() override
    {
        folder.makeFolder("shown/alpha");
        folder.write("shown/notes.txt", "n");
        folder.write("shown/sub/inner.txt", "i");
    }

    std::unique_ptr<ViewsPane> makePane(std::function<QList<TransferJobPtr>()> arrivingJobs = {})
    {
        return std::make_unique<ViewsPane>(local, folder.filePath("shown"), defaults, viewOptions,
                                           recentFolders, transfers.queue(), std::move(arrivingJobs));
    }

    TemporaryFolder folder;
    TemporaryFolder settingsFolder;
    // Needs settingsFolder above it and is needed by the two stores below, so these members keep
    // their order.
    Defaults defaults{QStringLiteral("views-commands-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    FileSystemProviderPtr local = LocalFileSystemProvider::create();
};

} // namespace

TEST_F(PaneViewsCommandsTest, EveryViewDropsIntoAFolderItemOrTheShownFolderAndHighlightsIt)
{
    auto pane = makePane();
    ASSERT_TRUE(pane->waitForRows(3));
    const QString shown = folder.filePath("shown");
    // One place to drop on in one view, with the folder the copy must go to.
    struct Case {
        FileViewMode mode;
        const char* place;
        const char* item; // null: empty space
        QString target;
    };
    // A file can't take a drop, so a drop on its row goes to the shown folder, just as on empty
    // space; only a folder's row is a target itself.
    const QList<Case> cases = {
        {FileViewMode::list, "folder row", "alpha", shown + "/alpha"},
        {FileViewMode::list, "file row", "notes.txt", shown},
        {FileViewMode::icons, "folder item", "alpha", shown + "/alpha"},
        {FileViewMode::icons, "file item", "notes.txt", shown},
        {FileViewMode::icons, "empty space", nullptr, shown},
        {FileViewMode::columns, "folder row", "sub", shown + "/sub"},
        {FileViewMode::columns, "file row", "notes.txt", shown},
        {FileViewMode::columns, "empty space", nullptr, shown},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.mode == FileViewMode::list    ? "list "
                                             : c.mode == FileViewMode::icons ? "icons "
                                                                             : "columns ") +
                                 c.place;
        pane->show(c.mode);
        QAbstractItemView* view = pane->shownView();
        ASSERT_TRUE(view) << name;
        // Looked up anew for each case, because files copied by earlier cases can appear in the
        // listing and move the rows.
        const QPoint point = c.item ? pane->centreOf(c.item) : QPoint(600, 380);
        // Each case brings a file of its own from outside the pane, so the queued copies never meet.
        const QString source = folder.write(QStringLiteral("outside/%1.txt").arg(index++), "x");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(source)});

        ASSERT_TRUE(dragOver(view, point, data, Qt::CopyAction)) << name;
        // The highlight tells where the drop will go: the whole view for the shown folder, one row
        // for a folder in it. A file's row is never highlighted itself.
        const FileDropHighlight expected =
            c.target == shown ? FileDropHighlight::wholeView() : FileDropHighlight::onRow(pane->row(c.item));
        EXPECT_EQ(highlightOf(view), expected) << name;
        // Counted before each drop because the jobs of earlier cases stay in the queue; the drop
        // must add exactly one.
        const int jobs = int(transfers.queue().jobs().size());
        EXPECT_TRUE(dropAt(view, point, data, Qt::CopyAction)) << name;
        EXPECT_EQ(highlightOf(view), FileDropHighlight()) << name << ": the highlight goes with the drop";
        ASSERT_EQ(transfers.queue().jobs().size(), jobs + 1) << name;
        // The newest job is last. Its request is checked instead of the files, so the copy need
        // not have finished.
        const auto* request = transfers.queue().jobs().last()->transferRequest();
        ASSERT_TRUE(request) << name;
        EXPECT_EQ(request->destinationFolder, c.target) << name;
        EXPECT_EQ(request->sourcePaths, QStringList{source}) << name;
    }
    // The copies are let finish first, so that none of them is still writing to these folders when
    // the pane moves on.
    ASSERT_TRUE(transfers.waitUntilIdle());
    // Only the current column of the strip takes drops.
    const QList<FileColumn*> columns = pane->views->columnsView()->columns();
    // The strip shows the folders above the current one as further columns, so the first column
    // here is an ancestor.
    ASSERT_GT(columns.size(), 1);
    EXPECT_EQ(columns.first()->role(), FileColumn::Role::ancestor);
    EXPECT_FALSE(columns.first()->tableView()->acceptDrops());

    // The current column keeps taking drops after the strip rebuilt its columns for another folder.
    pane->controller.navigate(folder.filePath("shown/sub"), NavigationIntent::visit());
    // The path can change before the listing is there, so the end of loading is waited for as
    // well.
    ASSERT_TRUE(waitUntil([&] {
        return pane->controller.currentPath() == folder.filePath("shown/sub") &&
               !pane->controller.isLoading();
    }));
    // Gives the strip time to rebuild its columns; shownView() is asked again afterwards, as the
    // earlier column is no longer the current one.
    QApplication::processEvents();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.write("outside/last.txt", "x"))});
    // Empty space well below the rows: sub holds just inner.txt and 5.txt, the file dropped by the
    // sixth case. The target is thus the shown folder itself.
    ASSERT_TRUE(dragOver(pane->shownView(), QPoint(100, 380), data, Qt::CopyAction));
    EXPECT_TRUE(dropAt(pane->shownView(), QPoint(100, 380), data, Qt::CopyAction));
    EXPECT_EQ(transfers.queue().jobs().last()->transferRequest()->destinationFolder,
              folder.filePath("shown/sub"));
    ASSERT_TRUE(transfers.waitUntilIdle());
}

TEST_F(PaneViewsCommandsTest, PressingASelectedItemAndMovingDragsTheSelectionFromEveryView)
{
    auto pane = makePane();
    ASSERT_TRUE(pane->waitForRows(3));
    // In the order of the rows, in which the dragged URLs are expected too.
    const QStringList selected = {folder.filePath("shown/alpha"), folder.filePath("shown/notes.txt")};
    for (const FileViewMode mode : {FileViewMode::list, FileViewMode::icons, FileViewMode::columns}) {
        const char* name = mode == FileViewMode::list    ? "list"
                           : mode == FileViewMode::icons ? "icons"
                                                         : "columns";
        pane->show(mode);
        pane->controller.selectRows({pane->row("alpha"), pane->row("notes.txt")});
        QAbstractItemView* view = pane->shownView();
        ASSERT_TRUE(view) << name;
        QWidget* viewport = view->viewport();
        // The press goes on one of the two selected items. A press that selected its item alone
        // would lose alpha from the drag.
        const QPoint from = pane->centreOf("notes.txt");
        // Qt starts a drag only once the pointer has moved by the start distance; five pixels more
        // leave no doubt.
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);

        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // A move has no button as its cause but reports the left one as held; without the held
        // button it would be mere hovering.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);

        // Without a desktop the drag ends at once; its object lingers until the event loop deletes it.
        auto* drag = view->findChild<QDrag*>();
        ASSERT_TRUE(drag && drag->mimeData()) << name << ": a drag started";
        EXPECT_EQ(drag->source(), view) << name;
        EXPECT_EQ(drag->mimeData()->urls(),
                  (QList<QUrl>{QUrl::fromLocalFile(selected.at(0)), QUrl::fromLocalFile(selected.at(1))}))
            << name << ": the pressed item drags the whole selection";
        // The dragged paths are known only while the drag runs; left behind, they would make a
        // later drop from elsewhere look like one of the pane's own.
        EXPECT_TRUE(pane->bridge->dragAndDrop().draggedPaths().isEmpty()) << name << ": the drag has ended";
        EXPECT_EQ(pane->controller.selectedRows().size(), 2) << name;
        EXPECT_TRUE(transfers.queue().jobs().isEmpty()) << name;
        // Ends the gesture for the view, so that it doesn't go on waiting for the button to come
        // up.
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        // Plain event processing can leave deferred deletions pending, so the drag that has ended
        // is deleted here, before the next view's turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PaneViewsCommandsTest, ARefusedDropHighlightsNothingAndTheHighlightIsDrawn)
{
    auto pane = makePane();
    ASSERT_TRUE(pane->waitForRows(3));
    pane->show(FileViewMode::icons);
    FileCollectionView* grid = pane->views->iconView();
    // Moving an item of the shown folder into the shown folder is refused; into a folder it is not.
    QMimeData data;
    // The file lies in the shown folder already, and with move as the one action offered there is
    // nothing useful to do on empty space.
    data.setUrls({QUrl::fromLocalFile(folder.filePath("shown/notes.txt"))});
    EXPECT_FALSE(dragOver(grid, QPoint(600, 380), data, Qt::MoveAction));
    EXPECT_EQ(highlightOf(grid), FileDropHighlight());

    const QPoint alpha = pane->centreOf("alpha");
    // The same file and the same action, now over a folder: the target alone decides between
    // refusal and acceptance.
    ASSERT_TRUE(dragOver(grid, alpha, data, Qt::MoveAction));
    ASSERT_EQ(highlightOf(grid), FileDropHighlight::onRow(pane->row("alpha")));
    const QColor accent = grid->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect item = grid->visualRect(pane->controller.model().index(pane->row("alpha"), 0));
    // Reads the pixel in the middle of the item's top edge from a picture of the viewport. The
    // differences in red, green and blue are added up and may reach 60, which allows for blending:
    // 20, 10 and 10 make 40 and still pass.
    auto edgeIsAccent = [&] {
        const QColor edge = grid->viewport()->grab().toImage().pixelColor(item.center().x(), item.top());
        return std::abs(edge.red() - accent.red()) + std::abs(edge.green() - accent.green()) +
                   std::abs(edge.blue() - accent.blue()) <=
               60;
    };
    EXPECT_TRUE(edgeIsAccent()) << "the folder's item is framed in the accent colour";

    // Qt sends this when a drag moves out without a drop, so nothing else would clear the
    // highlight then.
    QDragLeaveEvent leave;
    QApplication::sendEvent(grid->viewport(), &leave);
    EXPECT_EQ(highlightOf(grid), FileDropHighlight()) << "leaving the view ends the highlight";
    // The same pixel must now differ, which proves that the colour seen before belonged to the
    // highlight and not to the item.
    EXPECT_FALSE(edgeIsAccent());
    // Hovering and leaving queue nothing; a job comes only from a drop.
    EXPECT_TRUE(transfers.queue().jobs().isEmpty());
}

TEST_F(PaneViewsCommandsTest, PromisedFilesAreOfferedACopyAndHandedToTheReceiver)
{
    auto pane = makePane();
    ASSERT_TRUE(pane->waitForRows(3));
    pane->show(FileViewMode::columns);
    QAbstractItemView* column = pane->shownView();
    QMimeData data;
    // The type by which X11 programs announce a file they will save where the target tells them
    // to. There is no file yet and so no URL to copy.
    data.setData("XdndDirectSave0", "photo.jpg");
    EXPECT_FALSE(dragOver(column, pane->centreOf("sub"), data, Qt::MoveAction)) << "promises are only copied";
    // With both actions offered the drag is accepted, and the folder under the pointer is
    // highlighted just as for ordinary files.
    ASSERT_TRUE(dragOver(column, pane->centreOf("sub"), data, Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(highlightOf(column), FileDropHighlight::onRow(pane->row("sub")));

    // This session has no X server to ask for the files: the receiver says so.
    QSignalSpy errors(&pane->controller, &PaneController::errorPresented);
    EXPECT_FALSE(dropAt(column, pane->centreOf("sub"), data, Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(errors.size(), 1);
    // Promised files go to the receiver and never through the transfer queue, not even when it
    // fails.
    EXPECT_TRUE(transfers.queue().jobs().isEmpty());
}

TEST_F(PaneViewsCommandsTest, ArrivingItemsAreDimmedInEveryViewAndTheListShowsTheirShare)
{
    // Declared before the pane, whose callback refers to it. Changing this list and posting the
    // notification is how the test plays the transfer queue.
    QList<TransferJobPtr> jobs;
    auto pane = makePane([&jobs] { return jobs; });
    ASSERT_TRUE(pane->waitForRows(3));
    auto& model = pane->controller.model();
    const int notes = pane->row("notes.txt");
    const QString notesPath = folder.filePath("shown/notes.txt");
    // Both indexes stay good for the checks below because no row is added or removed until the
    // reload further down.
    const auto sizeCell = model.index(notes, ListColumns::index(ListColumn::size));
    const auto nameCell = model.index(notes, ListColumns::index(ListColumn::name));
    // Kept from before the copy, to check that the cell returns to this text once the job ends.
    const QString normalSize = sizeCell.data().toString();
    // The grid and the columns draw from cellContent, while the list asks the model for its
    // opacity role, so the dimming is checked both ways.
    auto isDimmed = [&](int row) {
        return pane->views->cellContent(pane->controller.items().at(row), row).isDimmed;
    };

    // The job is never put in a queue and copies nothing; its state and progress are set by hand,
    // so the source need not exist.
    auto copying = std::make_shared<TransferJob>(TransferRequest{
        TransferKind::copy, {"/elsewhere/notes.txt"}, local, folder.filePath("shown"), local, {}});
    copying->state = Kind::running;
    copying->progress.arrivingItemPath = notesPath;
    copying->progress.arrivingItemCompletedBytes = 42;
    copying->progress.arrivingItemTotalBytes = 100;
    jobs.append(copying);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The pane has reacted by the time post returns, so the checks follow without a wait.
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);

    // 42 of 100 bytes give 42 percent, written with the digits and the percent sign of the user's
    // locale.
    EXPECT_EQ(sizeCell.data().toString(), QLocale().toString(42) + QLocale().percent());
    EXPECT_EQ(sizeCell.data(Qt::ToolTipRole).toString(), "Still being copied or moved here");
    // The size cell stays at full opacity so that the share can be read, while the rest of the row
    // is dimmed.
    EXPECT_EQ(sizeCell.data(FileListModel::OpacityRole).toDouble(), 1.0);
    EXPECT_EQ(nameCell.data(FileListModel::OpacityRole).toDouble(), 0.5);
    EXPECT_TRUE(isDimmed(notes)) << "the grid and the columns draw it at half opacity";
    EXPECT_FALSE(isDimmed(pane->row("alpha")));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), model.index(notes, 0)) << "a new arriving item: its row";

    changes.clear();
    // From 42 to 60 bytes the item stays the same and only its share changes, so less of the row
    // needs drawing.
    copying->progress.arrivingItemCompletedBytes = 60;
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    EXPECT_EQ(sizeCell.data().toString(), QLocale().toString(60) + QLocale().percent());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), sizeCell) << "a later step redraws the size cell only";
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), sizeCell);

    changes.clear();
    // The progress still names the path. It is the state of the job that ends the arrival, so
    // nothing has to be cleared.
    copying->state = Kind::finished;
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    EXPECT_EQ(sizeCell.data().toString(), normalSize);
    EXPECT_EQ(nameCell.data(FileListModel::OpacityRole).toDouble(), 1.0);
    EXPECT_FALSE(isDimmed(notes));
    EXPECT_EQ(changes.size(), 1);

    // An item that arrives before the pane lists it reads the progress once listed.
    auto later = std::make_shared<TransferJob>(*copying->transferRequest());
    later->state = Kind::paused;
    later->progress.arrivingItemPath = folder.filePath("shown/zeta.bin");
    // With a total of 0 there is no share to divide out; the cell must then show 0 percent.
    later->progress.arrivingItemTotalBytes = 0;
    jobs = {later};
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    // Written after the notification, so the pane hears of the progress while it has no such item
    // and must apply it when the reload brings the row.
    folder.write("shown/zeta.bin", "z");
    pane->controller.navigate(folder.filePath("shown"), NavigationIntent::reload());
    ASSERT_TRUE(pane->waitForRows(4));
    const int zeta = pane->row("zeta.bin");
    EXPECT_EQ(model.index(zeta, ListColumns::index(ListColumn::size)).data().toString(),
              QLocale().toString(0) + QLocale().percent());
    EXPECT_TRUE(isDimmed(zeta));
}

// A copy writes its file nameless or under a hidden name until whole, so the listing has no row for it: the
// pane shows one of its own after the items, from the job's progress, until the job moves on or the listing
// brings the real row.
TEST_F(PaneViewsCommandsTest, AnItemTheListingLacksArrivesAsARowOfItsOwnInEveryView)
{
    QList<TransferJobPtr> jobs;
    auto pane = makePane([&jobs] { return jobs; });
    ASSERT_TRUE(pane->waitForRows(3));
    auto& model = pane->controller.model();
    // Kept to show later that an arriving row leaves the counts in the status line alone.
    const QString counts = pane->controller.statusLine().selectionStatusText();
    auto copying =
        std::make_shared<TransferJob>(TransferRequest{TransferKind::copy,
                                                      {"/elsewhere/big.bin", "/elsewhere/next.bin"},
                                                      local,
                                                      folder.filePath("shown"),
                                                      local,
                                                      {}});
    copying->state = Kind::running;
    // Stands in for one step of the copy: it moves the job to the named item and share and tells
    // the pane. A new name means that the job has gone on to another item.
    auto write = [&](const QString& name, qint64 done, qint64 total) {
        copying->progress.arrivingItemPath = folder.filePath("shown/" + name);
        copying->progress.arrivingItemCompletedBytes = done;
        copying->progress.arrivingItemTotalBytes = total;
        NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    };
    auto percent = [](int value) { return QLocale().toString(value) + QLocale().percent(); };
    auto cell = [&](int row, ListColumn column) { return model.index(row, ListColumns::index(column)); };
    jobs = {copying};

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // No file of this name exists in the folder, so the model has to add a row for it.
    write("big.bin", 25, 100);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(pane->controller.items().size(), 3) << "the arriving row is no item";
    EXPECT_EQ(pane->controller.statusLine().selectionStatusText(), counts) << "nor does it count";
    // The items take rows 0 to 2, and the arriving row follows them.
    const int arriving = 3;
    EXPECT_EQ(cell(arriving, ListColumn::name).data().toString(), "big.bin");
    EXPECT_EQ(cell(arriving, ListColumn::size).data().toString(), percent(25));
    EXPECT_EQ(cell(arriving, ListColumn::name).data(FileListModel::OpacityRole).toDouble(), 0.5);
    EXPECT_EQ(cell(arriving, ListColumn::size).data(FileListModel::OpacityRole).toDouble(), 1.0);
    // Without these two flags Qt's own selecting and opening pass the row by, which the gestures
    // below check in each view.
    EXPECT_EQ(model.flags(cell(arriving, ListColumn::name)) & (Qt::ItemIsEnabled | Qt::ItemIsSelectable), 0);

    const std::pair<FileViewMode, const char*> modes[] = {
        {FileViewMode::list, "list"}, {FileViewMode::icons, "icons"}, {FileViewMode::columns, "columns"}};
    for (const auto& [mode, name] : modes) {
        SCOPED_TRACE(name);
        pane->show(mode);
        QAbstractItemView* view = pane->shownView();
        ASSERT_EQ(view->model()->rowCount(), 4);
        const QRect rect = view->visualRect(cell(arriving, ListColumn::name));
        EXPECT_TRUE(view->viewport()->rect().intersects(rect)) << "the view lays the arriving row out";
        // The content is taken from model.item, because the controller's items end at row 2 and
        // have nothing at row 3.
        EXPECT_TRUE(pane->views->cellContent(model.item(arriving), arriving).isDimmed);
        // Nothing selects or opens it: not a click, not Select All, not a double-click.
        pane->controller.selectRows({pane->row("alpha")});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_FALSE(pane->controller.selectedRows().contains(arriving));
        // The arriving row is asked for on purpose; the controller drops it and keeps the three
        // items.
        pane->controller.selectRows({0, 1, 2, 3});
        EXPECT_EQ(pane->controller.selectedRows(), QList<int>({0, 1, 2}));
        view->selectAll();
        // One run from row 0 to row 2, both ends included. The view selects here by itself,
        // without the controller's filter.
        EXPECT_EQ(pane->controller.selectedRuns(), SelectionRanges::Runs({{0, 2}}))
            << "the view's own gesture";
        pane->controller.selectRows({pane->row("alpha")});
        // The folder alpha is selected at this moment, so a double-click that opened the selection
        // would show as loading or as another path.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_FALSE(pane->controller.isLoading()) << "no folder is being entered";
        EXPECT_EQ(pane->controller.currentPath(), folder.filePath("shown"));

        // No key lands on it: the moves that would reach it end on the last item (selecting it, except with
        // Ctrl, which moves the cursor alone).
        view->setFocus();
        // Row 2, the last item and so the furthest that a key may reach.
        const int last = arriving - 1;
        // Each move names its starting row, the key, the rows that must be selected afterwards and
        // a mode in which it doesn't apply. Shift+End from row 0 selects 0, 1 and 2, while
        // Ctrl+End leaves 0 selected and moves the cursor to 2.
        const struct {
            const char* keys;
            int from;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QList<int> selected;
            // The grid's Page Down moves by a screen of rows (its items are on one row here); the column
            // view's Right enters the selected folder.
            std::optional<FileViewMode> notIn;
        } moves[] = {
            {"End", 0, Qt::Key_End, {}, {last}, {}},
            {"Shift+End", 0, Qt::Key_End, Qt::ShiftModifier, {0, 1, last}, {}},
            {"Ctrl+End", 0, Qt::Key_End, Qt::ControlModifier, {0}, {}},
            {"Page Down", 0, Qt::Key_PageDown, {}, {last}, FileViewMode::icons},
            {"Down on the last item", last, Qt::Key_Down, {}, {last}, {}},
            {"Shift+Down on the last item", last, Qt::Key_Down, Qt::ShiftModifier, {last}, {}},
            {"Right on the last item", last, Qt::Key_Right, {}, {last}, FileViewMode::columns},
        };
        for (const auto& move : moves) {
            SCOPED_TRACE(move.keys);
            // An empty notIn equals no mode, so such a move runs in all three views.
            if (move.notIn == mode)
                continue;
            pane->controller.selectRows({move.from});
            // Keys start from the cursor, not from the selection, and Ctrl+End leaves the two on
            // different rows. Both are therefore put back for each move; NoUpdate sets the cursor
            // without touching the selection.
            view->selectionModel()->setCurrentIndex(model.index(move.from, 0), QItemSelectionModel::NoUpdate);
            QTest::keyClick(view, move.key, move.modifiers);
            EXPECT_EQ(pane->controller.selectedRows(), move.selected);
            // The cursor ends on the last item for each of these moves, even where the selection
            // stays behind.
            EXPECT_EQ(view->currentIndex().row(), last);
        }
        // Type-select finds only items: the arriving name matches none of them, and nothing changes.
        pane->controller.selectRows({0});
        view->selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        // None of the items alpha, notes.txt and sub begins like this; the arriving big.bin does,
        // so a search that included its row would jump there.
        QTest::keyClicks(view, "big");
        EXPECT_EQ(pane->controller.selectedRows(), QList<int>{0});
        EXPECT_EQ(view->currentIndex().row(), 0);
        view->keyboardSearch({});
    }
    pane->show(FileViewMode::list);

    // The share rises in place; the job moves on and the next item takes the row's place.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The spies begin here, so what the modes above caused is not counted.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    write("big.bin", 60, 100);
    EXPECT_EQ(cell(arriving, ListColumn::size).data().toString(), percent(60));
    // The same path with a new share keeps its row; taking it out and putting it back would
    // disturb the views.
    EXPECT_EQ(removed.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), cell(arriving, ListColumn::size))
        << "its size cell is redrawn";
    EXPECT_EQ(changes.at(0).at(1).toModelIndex(), cell(arriving, ListColumn::size));
    write("next.bin", 0, 0);
    // Another path takes the row of big.bin out and puts one for next.bin in, so the number of
    // rows stays at 4. With 0 of 0 bytes the share is 0 percent.
    EXPECT_EQ(removed.size(), 1);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(arriving, ListColumn::name).data().toString(), "next.bin");
    EXPECT_EQ(cell(arriving, ListColumn::size).data().toString(), percent(0));

    // Once listed, the real row wins over the arriving one (which is then no row of its own).
    folder.write("shown/next.bin", "n");
    pane->controller.navigate(folder.filePath("shown"), NavigationIntent::reload());
    ASSERT_TRUE(pane->waitForRows(4));
    // The wait above counted 4 items, so 4 rows in the model mean that next.bin isn't listed a
    // second time as an arriving row.
    EXPECT_EQ(model.rowCount(), 4);
    // Looked up by name, because the real row is sorted among the items and need not be the last
    // one.
    const int next = pane->row("next.bin");
    EXPECT_EQ(cell(next, ListColumn::size).data().toString(), percent(0)) << "still arriving";
    // A listed item can be selected even while it is arriving; only a row without an item is
    // closed to the user.
    EXPECT_TRUE(model.flags(cell(next, ListColumn::name)).testFlag(Qt::ItemIsSelectable));

    // A hidden name stays hidden (hidden files are not shown); the end of the job ends the arriving rows.
    write(".partial", 1, 2);
    EXPECT_EQ(model.rowCount(), 4);
    // The counterpart to the hidden name: the four items and one arriving row make 5.
    write("zeta.bin", 1, 2);
    EXPECT_EQ(model.rowCount(), 5);
    // Ending the job is enough for the row to go, although the progress still names zeta.bin.
    copying->state = Kind::finished;
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    EXPECT_EQ(model.rowCount(), 4);
}

// Moving to a folder something is being copied into: its arriving row comes with the new folder's rows, and
// the old folder's rows, about to be replaced, are not changed for it first.
TEST_F(PaneViewsCommandsTest, AFolderEnteredShowsItsArrivingRowWithItsOwnRows)
{
    // alpha is empty, so whatever row shows up after entering it is the arriving one.
    const QString target = folder.filePath("shown/alpha");
    auto copying = std::make_shared<TransferJob>(
        TransferRequest{TransferKind::copy, {"/elsewhere/big.bin"}, local, target, local, {}});
    copying->state = Kind::running;
    copying->progress.arrivingItemPath = target + "/big.bin";
    copying->progress.arrivingItemTotalBytes = 100;
    // The job runs before the pane exists, so no notification announces it; the pane has to ask
    // for the jobs itself when it lists a folder.
    auto pane = makePane([&copying] { return QList<TransferJobPtr>{copying}; });
    ASSERT_TRUE(pane->waitForRows(3));
    auto& model = pane->controller.model();
    ASSERT_EQ(model.rowCount(), 3) << "nothing arrives in the shown folder";

    // A reset of the model sends no rowsInserted, so a count of 0 after entering shows that the
    // arriving row came as part of the reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    pane->controller.navigate(target, NavigationIntent::visit());
    ASSERT_TRUE(
        waitUntil([&] { return !pane->controller.isLoading() && pane->controller.currentPath() == target; }));
    ASSERT_EQ(model.rowCount(), 1);
    // The single row in the model is no item, as the folder itself holds nothing.
    EXPECT_TRUE(pane->controller.items().isEmpty());
    EXPECT_EQ(model.index(0, ListColumns::index(ListColumn::name)).data().toString(), "big.bin");
    EXPECT_EQ(inserted.size(), 0) << "the old folder's rows got the arriving row before their reset";

    // In the folder now, a new arriving item is inserted as before.
    copying->progress.arrivingItemPath = target + "/next.bin";
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, nullptr);
    // Still one row: a job has one arriving item at a time, so next.bin takes the place of
    // big.bin.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, ListColumns::index(ListColumn::name)).data().toString(), "next.bin");
}

TEST_F(PaneViewsCommandsTest, TheGridsContextMenuAndRenameActOnItsItems)
{
    auto pane = makePane();
    ASSERT_TRUE(pane->waitForRows(3));
    pane->show(FileViewMode::icons);
    FileCollectionView* grid = pane->views->iconView();
    // Another item than the one clicked is selected first, so that the click has a selection to
    // change.
    pane->controller.selectRows({pane->row("alpha")});
    const QPoint notes = pane->centreOf("notes.txt");
    QContextMenuEvent click(QContextMenuEvent::Mouse, notes, grid->viewport()->mapToGlobal(notes));
    QApplication::sendEvent(grid->viewport(), &click);
    QMenu* menu = pane->bridge->contextMenu().menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(pane->controller.selectedRows(), QList<int>{pane->row("notes.txt")})
        << "a right-click on another item selects it alone";
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains("Rename"));
    // An open menu is a popup and takes the mouse and keyboard input, so it goes before the rename
    // field needs them.
    menu->close();

    Command rename;
    rename.id = PaneCommands::renameSelection;
    pane->bridge->performCommand(rename);
    ASSERT_TRUE(waitUntil([&] { return pane->bridge->fileCommands().isRenamingInline(); }));
    QLineEdit* field = pane->bridge->fileCommands().renameEditor().field();
    ASSERT_TRUE(field);
    // The field is a child of the viewport and therefore uses the same coordinates as titleRect,
    // which is why the two rectangles can be compared directly.
    EXPECT_EQ(field->parentWidget(), grid->viewport());
    EXPECT_EQ(field->geometry(), grid->titleRect(pane->row("notes.txt")));
    field->setText("renamed.txt");
    // Sending the signal by hand stands for Return or a loss of focus, with which a line edit ends
    // its editing, and commits the new name.
    field->editingFinished();
    // The rename on disk is finished later than the signal, so the new file is waited for.
    ASSERT_TRUE(waitUntil([&] { return exists(folder.filePath("shown/renamed.txt")); }));
}
