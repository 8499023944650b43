/*
 * Runs a real main window per test and checks its toolbar from outside: item layout, customization
 * palette, filter field, history buttons, view mode segments and transfers popover. The fixture
 * clears the stored layout and pane state, and each test opens windows through openWindow and
 * closes them through the fixture's close. Settings, transfer queue, notification center and
 * command router are process-wide singletons, so whatever one test leaves in them reaches the
 * next. Many effects arrive through the event loop, which is why checks follow a settle or a
 * bounded wait rather than the call itself.
 */
#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "FileTableView.h"
#include "LocalFileSystemProvider.h"
#include "MainToolbarController.h"
#include "MainToolbarItems.h"
#include "MainWindowController.h"
#include "NavigationHistory.h"
#include "NotificationCenter.h"
#include "PaneCommands.h"
#include "PaneTabsStorage.h"
#include "PaneViewController.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"
#include "ToolbarCustomizationDialog.h"
#include "TransferQueue.h"
#include "TransfersViewController.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;
namespace C = Pallesk::PaneCommands;
namespace Items = Pallesk::MainToolbarItems;

namespace {

class MainToolbarControllerTest : public ::testing::Test {
protected:
    // The stored layout has to go before a window is built, since a window opened later takes its
    // items from it. Each pane then gets one saved tab at index 0, pointing at the temporary
    // folder.
    void SetUp() override
    {
        Defaults::standard().remove(MainToolbarController::autosaveName);
        for (const char* key : {"PaneTabs.left", "PaneTabs.right", "PaneLocation.left", "PaneLocation.right"})
            Defaults::standard().remove(QString::fromLatin1(key));
        // Folders that exist, so that no pane shows a listing error over the window.
        PaneLocation location;
        location.path = folder.path();
        saveTabsState(PaneTabsState{{location}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{location}, 0}, PaneSide::right);
    }

    // Runs even when a fatal assertion ended the test early, so jobs still in the shared queue are
    // cancelled and a customised layout does not become the starting point of the next test.
    void TearDown() override
    {
        for (const auto& job : TransferQueue::shared().jobs())
            TransferQueue::shared().cancel(job);
        Defaults::standard().remove(MainToolbarController::autosaveName);
    }

    // Returns a window that has been shown, activated and given time to settle. A window that does
    // not become active is recorded as a failure, but the test goes on with it. The caller hands
    // the pointer to close() and must not use it afterwards.
    MainWindowController* openWindow()
    {
        auto* window = new MainWindowController;
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Testing::settle();
        return window;
    }

    void close(MainWindowController* window)
    {
        window->close();
        Testing::settle();
        // Objects queued with deleteLater are normally destroyed when control returns to the event
        // loop, which does not happen while a test body runs. Delivering these events by hand lets
        // pending deletions finish here instead of during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the application delegate goes first and the
    // folder is still on disk while it does.
    Testing::TemporaryFolder folder;
    AppDelegate application;
};

} // namespace

TEST_F(MainToolbarControllerTest, ANewToolbarShowsTheDefaultItems)
{
    auto* window = openWindow();
    auto* toolbar = window->toolbarController();
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(window->toolbar()->isVisible());
    EXPECT_EQ(toolbar->currentItemIdentifiers(), Items::defaultItemIdentifiers());
    ASSERT_TRUE(toolbar->filterItem());
    EXPECT_EQ(toolbar->filterItem()->placeholderText(), "Search");
    EXPECT_EQ(toolbar->filterItem()->width(), MainToolbarController::filterFieldWidth);
    ASSERT_TRUE(toolbar->transfersItem());
    EXPECT_EQ(toolbar->transfersItem()->toolTip(), "Transfers");
    ASSERT_TRUE(toolbar->viewModeItem());
    // One button per view mode, with ids 0 for icons, 1 for list and 2 for columns.
    EXPECT_EQ(toolbar->viewModeItem()->buttons().size(), 3);
    close(window);
}

TEST_F(MainToolbarControllerTest, ACustomisedLayoutSurvivesARestart)
{
    // Mixes default items with Pallesk.swapPanes, which is allowed but not in the default list,
    // and with both kinds of space, so the round trip covers more than a shortened default.
    const QStringList custom = {"Pallesk.back",      Items::System::space,
                                "Pallesk.swapPanes", Items::System::flexibleSpace,
                                "Pallesk.filter",    "Pallesk.transfers"};
    auto* first = openWindow();
    // Opens the palette through the command router, the route a command takes, while the next test
    // calls the controller directly.
    CommandRouter::shared().perform(Command{W::runToolbarCustomizationPalette}, first);
    Testing::settle();
    auto* palette = first->findChild<ToolbarCustomizationDialog*>();
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->currentItems(), Items::defaultItemIdentifiers());
    first->toolbarController()->applyLayout(custom);
    palette->close();
    close(first);

    // A later start reads the layout back from the settings file.
    Defaults::standard().flush();
    // The order matters: the flush writes the layout out before the reload reads it, so the second
    // window depends on the stored form and not on values left in memory.
    Defaults::standard().reload();
    auto* second = openWindow();
    EXPECT_EQ(second->toolbarController()->currentItemIdentifiers(), custom);
    // Spaces count too: each of the six identifiers must produce exactly one toolbar action.
    EXPECT_EQ(second->toolbar()->actions().size(), custom.size());
    close(second);
}

TEST_F(MainToolbarControllerTest, PaletteChangesTheToolbarAsTheUserArrangesIt)
{
    auto* window = openWindow();
    auto* controller = window->toolbarController();
    controller->runCustomizationPalette();
    Testing::settle();
    auto* palette = window->findChild<ToolbarCustomizationDialog*>();
    ASSERT_TRUE(palette);
    // Row 0 is the first default item, the sidebar toggle. Removing it must leave the other 24 of
    // the 25 defaults in their order, which is what mid(1) yields.
    palette->shownList()->setCurrentRow(0);
    palette->removeSelected();
    EXPECT_EQ(controller->currentItemIdentifiers(), Items::defaultItemIdentifiers().mid(1));
    // Checked while the palette is still open: an arrangement is stored as it is made, not when
    // the palette closes.
    EXPECT_EQ(Defaults::standard().dictionary(MainToolbarController::autosaveName).has_value(), true);
    palette->restoreDefaults();
    EXPECT_EQ(controller->currentItemIdentifiers(), Items::defaultItemIdentifiers());
    palette->close();
    close(window);
}

TEST_F(MainToolbarControllerTest, FilterFieldFollowsTheActivePane)
{
    auto* window = openWindow();
    auto* controller = window->toolbarController();
    auto* pane = controller->activePane();
    ASSERT_TRUE(pane);
    // The toolbar must aim at the same pane the split view regards as active; otherwise the rest
    // of the test would watch the wrong filter.
    ASSERT_EQ(pane, window->browserViewController()->dualPaneViewController()->activePane());

    controller->filterItem()->setFocus();
    QTest::keyClicks(controller->filterItem(), "rep");
    // Read without settling, so typing has to reach the pane synchronously. The opposite
    // direction, from pane to field, is given a settle below.
    EXPECT_EQ(pane->filterQuery(), "rep");
    // Escape in the field clears the pane's filter, and the pane's notice empties the field.
    QTest::keyClick(controller->filterItem(), Qt::Key_Escape);
    Testing::settle();
    EXPECT_TRUE(pane->filterQuery().isEmpty());
    EXPECT_TRUE(controller->filterItem()->text().isEmpty());

    // Showing a pane's filter leaves an equal text alone and replaces another.
    pane->setFilterQuery("report");
    controller->updateFilterField(pane);
    EXPECT_EQ(controller->filterItem()->text(), "report");
    pane->setFilterQuery(QString());
    controller->updateFilterField(pane);
    EXPECT_TRUE(controller->filterItem()->text().isEmpty());

    // A pane of another window changes nothing here.
    auto* other = openWindow();
    auto* otherPane = other->toolbarController()->activePane();
    otherPane->setFilterQuery("elsewhere");
    otherPane->setActive(true);
    // The notification center is shared by both windows, so the first controller receives this
    // notice as well and has to tell by the sender that the pane is not its own. If it did not,
    // its field, empty since the step above, would read "elsewhere".
    NotificationCenter::shared().post(Notifications::paneFilterDidChange, otherPane);
    Testing::settle();
    EXPECT_TRUE(controller->filterItem()->text().isEmpty());
    close(other);
    close(window);
}

TEST_F(MainToolbarControllerTest, HistoryButtonsFollowANavigationThatKeepsTheFocus)
{
    folder.write("sub/file.txt", "a");
    auto* window = openWindow();
    PaneViewController* pane = window->toolbarController()->activePane();
    ASSERT_TRUE(pane);
    const QString sub = folder.path() + QStringLiteral("/sub");
    // The folder may still be loading, and selecting a path that has no row yet selects nothing.
    // The selection is therefore repeated until it holds, for at most 15 seconds; Return further
    // down needs a selected row to open.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pane->selectItem(sub);
            return !pane->selectedPaths().isEmpty();
        },
        15000));
    // The action is looked up by its command rather than by title or position, so a changed label
    // or default order does not break the test.
    QAction* back = nullptr;
    for (auto* action : window->toolbar()->actions()) {
        if (CommandRouter::commandID(action) == C::goBack)
            back = action;
    }
    ASSERT_TRUE(back);
    // Focus goes to the list before the navigation, so no later focus change can be what refreshes
    // the button.
    pane->tableView()->setFocus();
    Testing::settle();
    EXPECT_FALSE(back->isEnabled());

    // Return opens the folder; the focus stays in the list, yet the toolbar follows the new history.
    QTest::keyClick(pane->tableView(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->history().currentPath == sub; }, 15000));
    Testing::settle();
    EXPECT_TRUE(back->isEnabled());

    // The history had a single step, so going back returns to the temporary folder and must
    // disable the button again.
    back->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->history().currentPath == folder.path(); }, 15000));
    Testing::settle();
    EXPECT_FALSE(back->isEnabled());
    close(window);
}

TEST_F(MainToolbarControllerTest, ViewModeSegmentFollowsThePane)
{
    auto* window = openWindow();
    auto* controller = window->toolbarController();
    auto* pane = controller->activePane();
    EXPECT_EQ(controller->viewModeItem()->checkedId(), 1);
    // List comes last on purpose: it leaves the pane in list mode, which the notice check after
    // the loop expects.
    for (const auto& [mode, segment] :
         {std::pair{FileViewMode::icons, 0}, {FileViewMode::columns, 2}, {FileViewMode::list, 1}}) {
        pane->setViewMode(mode);
        controller->updateViewModeItem(pane);
        EXPECT_EQ(controller->viewModeItem()->checkedId(), segment);
    }
    // The active-pane notice of this window's pane selects its segment.
    controller->viewModeItem()->button(2)->setChecked(true);
    NotificationCenter::shared().post(Notifications::activePaneDidChange, pane);
    Testing::settle();
    EXPECT_EQ(controller->viewModeItem()->checkedId(), 1);
    close(window);
}

TEST_F(MainToolbarControllerTest, TransfersPopoverOpensAtTheButtonOrAtTheWindowEdge)
{
    auto* window = openWindow();
    // Inside the test screen, so that the popover is placed where it is asked to be.
    window->setGeometry(10, 40, MainWindowController::minimumWidth, MainWindowController::minimumHeight);
    auto* controller = window->toolbarController();
    controller->applyLayout(
        {"Pallesk.back", "Pallesk.transfers", Items::System::flexibleSpace, "Pallesk.filter"});
    Testing::settle();
    // A window's toolbar comes with the transfers list; without one the button only tells the summary and
    // nothing opens.
    EXPECT_TRUE(controller->transfersItem()->isEnabled());
    EXPECT_TRUE(controller->transfersPopover()->findChild<TransfersViewController*>());
    controller->setTransfersView(nullptr);
    EXPECT_FALSE(controller->transfersItem()->isEnabled());
    controller->toggleTransfersPopover();
    EXPECT_FALSE(controller->isTransfersPopoverShown());

    controller->setTransfersView(new QLabel("transfers"));
    EXPECT_TRUE(controller->transfersItem()->isEnabled());
    controller->toggleTransfersPopover();
    ASSERT_TRUE(controller->isTransfersPopoverShown());
    // The geometry is read only after the popover is exposed, because a window system may still
    // move a window while showing it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->transfersPopover()));
    auto* button = window->toolbar()->widgetForAction(controller->transfersItem());
    const auto popover = controller->transfersPopover()->geometry();
    // The button's local point (0, height) lies just below its bottom edge, so the popover must
    // hang directly under the button.
    EXPECT_EQ(popover.top(), button->mapToGlobal(QPoint(0, button->height())).y());
    controller->toggleTransfersPopover();
    EXPECT_FALSE(controller->isTransfersPopoverShown());

    // Without the button: 60 points in from the content's right edge, at its top.
    controller->applyLayout({"Pallesk.back", "Pallesk.filter"});
    controller->toggleTransfersPopover();
    ASSERT_TRUE(controller->isTransfersPopoverShown());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->transfersPopover()));
    auto* content = window->centralWidget();
    const auto anchor = content->mapToGlobal(QPoint(content->rect().right() - 60, content->rect().top()));
    EXPECT_EQ(controller->transfersPopover()->geometry().top(), anchor.y());
    // QRect::center rounds to whole pixels: a popover 200 wide starting at x 0 has its center at
    // 99, not 100. One pixel of tolerance absorbs that.
    EXPECT_NEAR(controller->transfersPopover()->geometry().center().x(), anchor.x(), 1);
    controller->toggleTransfersPopover();
    close(window);
}

TEST_F(MainToolbarControllerTest, PopoverShowsASecondAfterAJobIsAdded)
{
    auto* window = openWindow();
    auto* controller = window->toolbarController();
    controller->setTransfersView(new QLabel("transfers"));
    ASSERT_TRUE(window->isActiveWindow());

    TransferRequest request;
    request.sourceProvider = LocalFileSystemProvider::create();
    request.sourcePaths = {QStringLiteral("/nonexistent")};
    request.destinationProvider = LocalFileSystemProvider::create(QStringLiteral("other"));
    request.destinationFolder = QStringLiteral("/tmp");
    auto job = std::make_shared<TransferJob>(request);
    // The deadline is computed from the queue's own clock, so it lies an hour ahead on the same
    // time scale the queue uses.
    job->scheduledStartDeadline = TransferQueue::shared().services().clock->now() + std::chrono::hours(1);
    TransferQueue::shared().add(job);
    // Not at once: what is posted runs, and no timer gets a turn before the look.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(controller->isTransfersPopoverShown());
    // The limit of 30 seconds only bounds a slow machine; the wait ends as soon as the popover
    // appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->isTransfersPopoverShown(); }, 30000));
    controller->toggleTransfersPopover();

    // A job that ended within the second leaves nothing to show.
    TransferQueue::shared().cancel(job);
    auto second = std::make_shared<TransferJob>(request);
    second->scheduledStartDeadline = job->scheduledStartDeadline;
    TransferQueue::shared().add(second);
    TransferQueue::shared().cancel(second);
    // The popover would come by its delay's timer, which marks nothing when it does not: the delay passes.
    QTest::qWait(MainToolbarController::popoverDelayMilliseconds + 300);
    EXPECT_FALSE(controller->isTransfersPopoverShown());
    close(window);
}
