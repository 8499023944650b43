/*
 * Checks that the list, icon and column views of one pane stay in step through the controller they
 * share. The fixture writes a small folder tree, starts a controller on "docs" and gives a plain
 * table to PaneFileViews as its list. The tests change mode, selection or folder, by calls or by
 * mouse and keys, wait for listings that arrive through the event loop, and compare views,
 * selected rows, stored modes and status. The last ones cover menu rows, refused file promises and
 * the frames of icons on screen.
 */
#include "FileCollectionView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "PaneColumnView.h"
#include "PaneFileViews.h"

#include "Defaults.h"
#include "FileListModel.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "RecentFolderStore.h"
#include "TemporaryFolder.h"
#include "ViewsTestFixtures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

// A pane made of the real controller, a plain table standing for the list view, and the icon and column
// views, all over the controller's one model and selection model.
class PaneViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "docs" lists as sub, a.txt, b.txt, with the folder first, so "sub" is row 0 throughout
        // the tests.
        folder.write("docs/a.txt");
        folder.write("docs/b.txt");
        folder.write("docs/sub/c.txt");
        folder.write("pictures/p.png");
        // Kept beside "docs" and "pictures", not in them, so it adds no row to either listing.
        defaults = std::make_unique<Defaults>("pane-views-test", folder.filePath("settings"));
        viewOptions = std::make_unique<FolderViewOptionsStore>(*defaults);
        recents = std::make_unique<RecentFolderStore>(*defaults);
        PaneController::Services services;
        services.defaults = defaults.get();
        services.viewOptions = viewOptions.get();
        services.recentFolders = recents.get();
        controller = std::make_unique<PaneController>(std::make_shared<LocalFileSystemProvider>(),
                                                      folder.filePath("docs"), FileViewMode::list, services);
        list = new QTableView(&window);
        list->setModel(&controller->model());
        // Has to come after setModel(), which would put a selection model of the table's own in
        // place of the shared one.
        list->setSelectionModel(&controller->selectionModel());
        // Whole rows must be selected, because selectedRows() of a Qt selection model leaves out
        // rows that are selected only in part.
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        views = std::make_unique<PaneFileViews>(*controller, &window);
        views->setListView(list);
        // The casts give the three different pointer types one common type, which the braced list
        // needs. All three views get the same area, as only one is shown at a time.
        for (QWidget* view : {static_cast<QWidget*>(list), static_cast<QWidget*>(views->iconView()),
                              static_cast<QWidget*>(views->columnsView())})
            view->setGeometry(0, 0, 900, 500);
        NotificationCenter::shared().observe(Notifications::paneViewModeDidChange, &observer,
                                             [this](const Notification&) { ++modeNotifications; });
        window.resize(900, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        controller->start();
        waitForRows();
        // Mode changes hand the focus on, so one of the views has to have it to begin with.
        list->setFocus();
        QApplication::processEvents();
    }

    // Waits until a listing is complete and, if a name is given, starts with it. Just after
    // navigate() the old rows may still be there, and the name tells them apart: "p.png" for
    // pictures, "sub" for docs. When time runs out it simply returns and leaves the failure to the
    // checks that follow. An empty folder would take the full 30 seconds.
    void waitForRows(const QString& first = {})
    {
        QElapsedTimer timer;
        timer.start();
        // The emptiness test has to stay first, since first() must not be called on an empty list.
        while (timer.elapsed() < 30000 && (controller->items().isEmpty() || controller->isLoading() ||
                                           (!first.isEmpty() && controller->items().first().name != first)))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QList<int> selectedRows() const { return controller->selectedRows(); }

    // The order matters for destruction: views before window and controller, and these before the
    // stores.
    Testing::TemporaryFolder folder;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FolderViewOptionsStore> viewOptions;
    std::unique_ptr<RecentFolderStore> recents;
    std::unique_ptr<PaneController> controller;
    QWidget window;
    // Owned by the window as its child, so it is never deleted here.
    QTableView* list = nullptr;
    std::unique_ptr<PaneFileViews> views;
    QObject observer;
    int modeNotifications = 0;
};

TEST_F(PaneViewsTest, SwitchingViewsKeepsTheSelectionAndTheFocus)
{
    ASSERT_EQ(controller->items().size(), 3); // sub, a.txt, b.txt
    controller->selectRows({1, 2});
    ASSERT_TRUE(list->hasFocus());

    // Starting from the list, this order makes each of the six possible changes between two modes
    // once.
    const QList<FileViewMode> modes = {FileViewMode::icons,   FileViewMode::columns, FileViewMode::list,
                                       FileViewMode::columns, FileViewMode::icons,   FileViewMode::list};
    for (FileViewMode mode : modes) {
        controller->setViewMode(mode);
        QWidget* shown = views->fileView(mode);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible()) << FileViewModes::rawValue(mode).toStdString();
        EXPECT_TRUE(shown->hasFocus()) << FileViewModes::rawValue(mode).toStdString();
        EXPECT_EQ(selectedRows(), (QList<int>{1, 2})) << FileViewModes::rawValue(mode).toStdString();
        // Exactly one view may be visible, so the other two are checked after every change.
        for (FileViewMode other : FileViewModes::all()) {
            if (other != mode) {
                EXPECT_FALSE(views->fileView(other)->isVisible());
            }
        }
    }

    // A selection made in the grid is the pane's (and the list's) selection.
    controller->setViewMode(FileViewMode::icons);
    FileCollectionView* grid = views->iconView();
    const QPoint first = grid->visualRect(controller->model().index(0, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    // A plain click replaces the selection of rows 1 and 2 instead of adding to it.
    EXPECT_EQ(selectedRows(), QList<int>{0});
    controller->setViewMode(FileViewMode::list);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), 0);
}

TEST_F(PaneViewsTest, TheModeIsStoredPerFolderExceptColumns)
{
    const QString docs = folder.filePath("docs");
    const QString id = controller->provider()->id();
    controller->setViewMode(FileViewMode::columns);
    // No entry at all: columns are not remembered for a folder.
    EXPECT_FALSE(viewOptions->entry(docs, id));

    // Choosing the mode already shown stores it, but changes no view and posts nothing.
    controller->setViewMode(FileViewMode::list);
    // Leaving the columns was a real change, so the counter starts again before the repeated
    // choice.
    modeNotifications = 0;
    controller->setViewMode(FileViewMode::list);
    EXPECT_EQ(modeNotifications, 0);
    ASSERT_TRUE(viewOptions->entry(docs, id));
    EXPECT_EQ(viewOptions->entry(docs, id)->viewMode, FileViewMode::list);

    controller->setViewMode(FileViewMode::icons);
    EXPECT_EQ(modeNotifications, 1);
    EXPECT_EQ(viewOptions->entry(docs, id)->viewMode, FileViewMode::icons);
}

TEST_F(PaneViewsTest, ArrivingInAFolderRestoresItsModeButNeverLeavesColumns)
{
    // Written straight to the store, so the mode is there before the folder is visited for the
    // first time.
    viewOptions->setViewMode(folder.filePath("pictures"), controller->provider()->id(), FileViewMode::icons);
    controller->navigate(folder.filePath("pictures"), NavigationIntent::visit());
    waitForRows("p.png");
    EXPECT_EQ(controller->viewMode(), FileViewMode::icons);
    EXPECT_TRUE(views->iconView()->isVisible());
    EXPECT_TRUE(views->iconView()->hasFocus()); // the list had it

    controller->setViewMode(FileViewMode::columns);
    // The detour through docs makes the next step a new arrival in pictures, where the stored icon
    // mode must not win over the columns.
    controller->navigate(folder.filePath("docs"), NavigationIntent::visit());
    waitForRows("sub");
    controller->navigate(folder.filePath("pictures"), NavigationIntent::visit());
    waitForRows("p.png");
    EXPECT_EQ(controller->viewMode(), FileViewMode::columns);
    EXPECT_TRUE(views->columnsView()->isVisible());
}

TEST_F(PaneViewsTest, TheColumnViewShowsThePanesFolderAndGoesWhereItIsClicked)
{
    controller->setViewMode(FileViewMode::columns);
    controller->selectRows({0}); // "sub"
    QElapsedTimer timer;
    timer.start();
    // Fetched anew in every round, because the set of columns changes while folders load.
    auto columns = [this] { return views->columnsView()->columns(); };
    // The preview column may exist before its rows do, so both are waited for. The test for an
    // empty list comes first, as last() needs at least one element.
    while (timer.elapsed() < 30000 &&
           (columns().isEmpty() || columns().last()->role() != FileColumn::Role::preview ||
            columns().last()->items().isEmpty()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(columns().isEmpty());
    EXPECT_EQ(columns().last()->folderPath(), folder.filePath("docs/sub"));
    EXPECT_EQ(columns().last()->items().size(), 1);
    // The preview of "sub" is the last column, yet the current one is still the pane's own folder.
    const FileColumn* current = views->columnView().currentColumn();
    EXPECT_EQ(current->folderPath(), folder.filePath("docs"));

    // Right arrow enters the selected folder and selects its first item.
    views->columnView().currentColumn()->tableView()->setFocus();
    QTest::keyClick(views->columnView().currentColumn()->tableView(), Qt::Key_Right);
    waitForRows("c.txt");
    EXPECT_EQ(controller->currentPath(), folder.filePath("docs/sub"));
    ASSERT_EQ(controller->selectedItems().size(), 1);
    EXPECT_EQ(controller->selectedItems().first().name, "c.txt");

    // Left arrow goes back out and selects the folder just left.
    QTest::keyClick(views->columnView().currentColumn()->tableView(), Qt::Key_Left);
    waitForRows("sub");
    EXPECT_EQ(controller->currentPath(), folder.filePath("docs"));
    ASSERT_EQ(controller->selectedItems().size(), 1);
    EXPECT_EQ(controller->selectedItems().first().name, "sub");
}

TEST_F(PaneViewsTest, ContextMenusOfTheGridAndTheCurrentColumnNameTheClickedRow)
{
    QList<int> rows;
    // One callback serves the grid and the columns, so the order of the rows tells which event
    // gave which.
    views->onContextMenu = [&rows](int row, const QPoint&) { rows << row; };
    controller->setViewMode(FileViewMode::icons);
    FileCollectionView* grid = views->iconView();
    const QPoint onItem = grid->visualRect(controller->model().index(2, 0)).center();
    QContextMenuEvent gridItem(QContextMenuEvent::Mouse, onItem, grid->viewport()->mapToGlobal(onItem));
    QApplication::sendEvent(grid->viewport(), &gridItem);
    // Inside the 900 by 500 grid but beyond its three items, so the reported row is -1.
    QContextMenuEvent gridSpace(QContextMenuEvent::Mouse, QPoint(800, 400),
                                grid->viewport()->mapToGlobal(QPoint(800, 400)));
    QApplication::sendEvent(grid->viewport(), &gridSpace);

    controller->setViewMode(FileViewMode::columns);
    FileColumnTableView* column = views->columnView().currentColumn()->tableView();
    // Takes an index of the controller's model, which works because the current column shows that
    // very model.
    const QPoint row1 = column->visualRect(controller->model().index(1, 0)).center();
    QContextMenuEvent columnRow(QContextMenuEvent::Mouse, row1, column->viewport()->mapToGlobal(row1));
    QApplication::sendEvent(column->viewport(), &columnRow);
    EXPECT_EQ(rows, (QList<int>{2, -1, 1}));
}

TEST_F(PaneViewsTest, PromisesThisSessionCannotReceiveAreRefusedWithAnError)
{
    QMimeData data;
    // The format by which X11 programs offer a file that the receiver is to have saved.
    data.setData("XdndDirectSave0", "photo.jpg");
    EXPECT_FALSE(views->receivePromisedFiles(&data, folder.filePath("docs"), nullptr));
    // The refusal is told through the pane's status as well as by the return value.
    EXPECT_TRUE(controller->status().isError);
    EXPECT_EQ(controller->status().text,
              "The files that the other application offers can\u2019t be received in this session.");

    QMimeData nothing;
    nothing.setText("plain words");
    // Plain text promises no file. Only the return value is checked, as the status may still hold
    // the error from above.
    EXPECT_FALSE(views->receivePromisedFiles(&nothing, folder.filePath("docs"), nullptr));
}

TEST_F(PaneViewsTest, FramesOverTheSelectedItemsForWhatOpensFromThem)
{
    controller->selectRows({0, 2});
    controller->setViewMode(FileViewMode::icons);
    FileCollectionView* grid = views->iconView();
    // The number counts places in the selection, not rows: with rows 0 and 2 selected, 1 means row
    // 2.
    const QRect second = views->iconFrameOnScreen(1);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.size(), QSize(64, 64));
    const QRect item = grid->visualRect(controller->model().index(2, 0));
    // The frame is in screen coordinates, so the item's corner is mapped to the screen before the
    // two are compared.
    EXPECT_TRUE(QRect(grid->viewport()->mapToGlobal(item.topLeft()), item.size()).contains(second));
    // Two items are selected, so 2 is just past the end; like -1 it gives an empty frame.
    EXPECT_TRUE(views->iconFrameOnScreen(2).isEmpty());
    EXPECT_TRUE(views->iconFrameOnScreen(-1).isEmpty());

    controller->setViewMode(FileViewMode::list);
    const QRect cell = list->visualRect(controller->model().index(2, 0));
    const QRect square = views->listCellFrameOnScreen(1, list, 0);
    EXPECT_EQ(square.size(), QSize(16, 16));
    // The square begins 4 to the right of the cell's left edge. A cell starting at 100 on screen
    // would have it at 104.
    EXPECT_EQ(square.left(), list->viewport()->mapToGlobal(cell.topLeft()).x() + 4);
    EXPECT_TRUE(views->listCellFrameOnScreen(1, list, -1).isEmpty());
    EXPECT_TRUE(views->iconFrameOnScreen(0).isEmpty()); // the grid is hidden now
}
