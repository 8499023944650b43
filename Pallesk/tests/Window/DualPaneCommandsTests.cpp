/*
 * Runs the dual pane's window commands (swap, move, duplicate, single pane, synchronised browsing,
 * disconnect) against a real controller in a shown window. The fixture stores the tab states of
 * both sides before it creates the controller, so the panes open at known temporary folders.
 * Commands go through validateCommand and performCommand as they would from a menu, and the tests
 * then read the tabs, the stored states and any alert. Defaults and the transfer queue are shared
 * between tests, so SetUp removes the saved keys and TearDown cancels the jobs.
 */
#include "DualPaneCommandTexts.h"
#include "DualPaneViewController.h"

#include "CenteringSplitView.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "PaneController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"
#include "TransferQueue.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;

namespace {

// A server of the tests: nothing to list, and it counts its disconnections.
class ServerProvider : public Testing::EmptyRemoteProvider {
public:
    // The display name is fixed because the disconnect alert quotes it. The identifier varies, as
    // the queue looks up a server's jobs by it.
    explicit ServerProvider(QString id) : EmptyRemoteProvider(std::move(id), QStringLiteral("Build Box")) {}
};

PaneLocation local(const QString& path)
{
    PaneLocation location;
    location.path = path;
    return location;
}

// Starts with tabs a and b on the left, a selected, and c alone on the right. The expected orders
// and indexes in the tests build on this.
class DualPaneCommandsTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QStringList folders;
    QMainWindow window;
    // Owned by the window once it is the central widget, so no test deletes it.
    DualPaneViewController* dualPane = nullptr;

    void SetUp() override
    {
        for (const char* key :
             {"PaneTabs.left", "PaneTabs.right", "PaneLocation.left", "PaneLocation.right", "DualPane"})
            Defaults::standard().remove(QString::fromLatin1(key));
        for (const char* name : {"a", "b", "c"})
            folders.append(folder.makeFolder(QString::fromLatin1(name)));
        // Both states have to be stored before the controller is constructed, since it builds its
        // tabs from them.
        saveTabsState(PaneTabsState{{local(folders[0]), local(folders[1])}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{local(folders[2])}, 0}, PaneSide::right);
        dualPane = new DualPaneViewController;
        window.setCentralWidget(dualPane);
        window.resize(1000, 600);
        window.show();
        Testing::settle();
    }

    void TearDown() override
    {
        // Jobs from waitingJob would otherwise stay in the shared queue for an hour and be there
        // for later tests.
        for (const auto& job : TransferQueue::shared().jobs())
            TransferQueue::shared().cancel(job);
    }

    QStringList paths(PaneTabsViewController* tabs) const { return Testing::currentPaths(tabs->panes()); }

    // Validates a command at the dual pane as a menu or toolbar item would.
    CommandItem validated(const QString& id, CommandItem::Kind kind = CommandItem::Kind::menuItem,
                          bool* enabled = nullptr)
    {
        CommandItem item;
        item.kind = kind;
        item.id = id;
        // The controller writes title, check mark, symbol and tool tip into the item, while the
        // enabled state is its return value. That is why the state leaves through a pointer of its
        // own.
        const bool on = dualPane->validateCommand(item);
        if (enabled)
            *enabled = on;
        return item;
    }

    // Asks as a menu item. A toolbar item can get another answer: swapping stays enabled there in
    // single pane, where the menu item is disabled.
    bool isEnabled(const QString& id)
    {
        bool enabled = false;
        validated(id, CommandItem::Kind::menuItem, &enabled);
        return enabled;
    }

    // Does not validate first, so a disabled command still reaches performCommand. Tests use this
    // to show that such a command changes nothing by itself.
    void perform(const QString& id)
    {
        Command command;
        command.id = id;
        ASSERT_TRUE(dualPane->respondsToCommand(id));
        dualPane->performCommand(command);
        Testing::settle();
    }

    // A job of the shared queue that reads from provider, waiting for a start an hour away.
    TransferJobPtr waitingJob(const FileSystemProviderPtr& provider)
    {
        TransferRequest request;
        request.sourceProvider = provider;
        request.sourcePaths = {QStringLiteral("/x")};
        request.destinationProvider = LocalFileSystemProvider::create();
        request.destinationFolder = folders[0];
        auto job = std::make_shared<TransferJob>(request);
        auto& queue = TransferQueue::shared();
        // Measured on the queue's own clock and set before the job is added, so the queue never
        // holds the job without its deadline. The job counts as active while it waits.
        job->scheduledStartDeadline = queue.services().clock->now() + std::chrono::hours(1);
        queue.add(job);
        return job;
    }
};

} // namespace

// The tabs controllers change places and take their widths along. With a total of 1000 and a
// handle of 1 the sides are 300 and 699 wide before the swap, 699 and 300 after it. The tabs that
// were active stay active, now on the right.
TEST_F(DualPaneCommandsTest, SwapKeepsEachSideItsWidthAndTheActiveSide)
{
    auto* split = dualPane->splitView();
    split->setHandleWidth(1);
    auto* left = dualPane->leftTabs();
    auto* right = dualPane->rightTabs();
    const int total = split->width();
    // The two sizes and the handle add up to the full width. With another sum the splitter would
    // share out the difference and the left side might not be 300 wide.
    split->setSizes({300, total - 300 - 1});
    Testing::settle();
    ASSERT_EQ(split->widget(0)->width(), 300);

    perform(W::swapPanes);

    EXPECT_EQ(dualPane->leftTabs(), right);
    EXPECT_EQ(dualPane->rightTabs(), left);
    EXPECT_EQ(split->widget(0), right);
    EXPECT_EQ(split->widget(0)->width(), total - 300 - 1);
    EXPECT_EQ(split->widget(1)->width(), 300);
    EXPECT_EQ(dualPane->activeTabs(), left);
    // The saved states follow the sides.
    EXPECT_EQ(loadTabsState(PaneSide::left)->tabs.first().path, folders[2]);
    // These are a and b, which were on the left before the swap.
    EXPECT_EQ(loadTabsState(PaneSide::right)->tabs.size(), 2);
}

TEST_F(DualPaneCommandsTest, MoveTabGoesToTheEndOfTheOtherSide)
{
    // Kept to show that the pane object itself moves and is not recreated on the other side: [a,
    // b] and [c] become [b] and [c, a].
    auto* moved = dualPane->leftTabs()->selectedPane();
    ASSERT_TRUE(isEnabled(W::moveTabToOtherPane));
    perform(W::moveTabToOtherPane);
    EXPECT_EQ(paths(dualPane->leftTabs()), QStringList{folders[1]});
    EXPECT_EQ(paths(dualPane->rightTabs()), (QStringList{folders[2], folders[0]}));
    EXPECT_EQ(dualPane->rightTabs()->selectedPane(), moved);
    EXPECT_EQ(dualPane->activeTabs(), dualPane->rightTabs());
    EXPECT_EQ(loadTabsState(PaneSide::right)->tabs.size(), 2);

    // Back on the left with its only tab: moving it is disabled and does nothing.
    dualPane->activateTabs(dualPane->leftTabs());
    EXPECT_FALSE(isEnabled(W::moveTabToOtherPane));
    // Performed although validation says no, so performCommand has to refuse by itself.
    perform(W::moveTabToOtherPane);
    EXPECT_EQ(paths(dualPane->leftTabs()), QStringList{folders[1]});
}

TEST_F(DualPaneCommandsTest, DuplicateSharesTheConnectionAndShowsBothSides)
{
    auto server = std::make_shared<ServerProvider>(QStringLiteral("sftp://me@box"));
    auto* pane = new PaneViewController(server, QStringLiteral("/srv/data"), FileViewMode::icons);
    pane->setShowsHiddenFiles(true);
    // Index 2 is the end of the left side, after a and b. The pane is inserted selected because
    // the command duplicates the selected tab.
    dualPane->leftTabs()->insertPane(pane, 2, true);
    // Hides the right side, so the command has to show it again as well as fill it.
    perform(W::toggleSinglePane);
    ASSERT_TRUE(dualPane->isSinglePane());

    perform(W::duplicateTabInOtherPane);

    EXPECT_FALSE(dualPane->isSinglePane());
    auto* copy = dualPane->rightTabs()->selectedPane();
    ASSERT_EQ(dualPane->rightTabs()->panes().size(), 2);
    EXPECT_EQ(dualPane->rightTabs()->selectedIndex(), 1);
    EXPECT_NE(copy, pane);
    // Both panes hold the same provider object, so the copy needs no connection of its own.
    EXPECT_EQ(copy->provider().get(), server.get());
    EXPECT_EQ(copy->history().currentPath, "/srv/data");
    EXPECT_EQ(copy->viewMode(), FileViewMode::icons);
    EXPECT_TRUE(copy->showsHiddenFiles());
    EXPECT_EQ(dualPane->activePane(), copy);
}

TEST_F(DualPaneCommandsTest, SinglePaneHidesTheInactiveSide)
{
    // The title names what the command would do next, and the symbol shows the present layout:
    // with both panes visible they are “Show Single Pane” and the split rectangle. The title is
    // also the toolbar item's tool tip.
    struct Expectation {
        QString title;
        QString symbol;
        bool swapEnabled;
        bool syncEnabled;
    };
    auto check = [this](const Expectation& expected) {
        EXPECT_EQ(validated(W::toggleSinglePane).title, expected.title);
        const auto toolbarItem = validated(W::toggleSinglePane, CommandItem::Kind::toolbarItem);
        EXPECT_EQ(toolbarItem.symbolName, expected.symbol);
        EXPECT_EQ(toolbarItem.toolTip, expected.title);
        EXPECT_EQ(isEnabled(W::swapPanes), expected.swapEnabled);
        EXPECT_EQ(isEnabled(W::toggleSyncBrowsing), expected.syncEnabled);
        // The toolbar's swap item is expected to be enabled in both layouts, unlike the menu item
        // checked above.
        bool toolbarEnabled = false;
        validated(W::swapPanes, CommandItem::Kind::toolbarItem, &toolbarEnabled);
        EXPECT_TRUE(toolbarEnabled);
    };
    check({"Show Single Pane", "rectangle.split.2x1", true, true});

    // The left side is active, so the right one is hidden.
    perform(W::toggleSinglePane);
    EXPECT_TRUE(dualPane->rightTabs()->isHidden());
    EXPECT_FALSE(dualPane->leftTabs()->isHidden());
    check({"Show Both Panes", "rectangle", false, false});
    EXPECT_FALSE(isEnabled(W::moveTabToOtherPane));
    const auto before = paths(dualPane->leftTabs());
    // Swapping is disabled now; performing it anyway must leave the left tabs as they are.
    perform(W::swapPanes);
    EXPECT_EQ(paths(dualPane->leftTabs()), before);

    perform(W::toggleSinglePane);
    EXPECT_FALSE(dualPane->isSinglePane());
    check({"Show Single Pane", "rectangle.split.2x1", true, true});
}

TEST_F(DualPaneCommandsTest, SyncBrowsingIsCheckedWhileItsPairExists)
{
    EXPECT_EQ(validated(W::toggleSyncBrowsing).checked, false);
    perform(W::toggleSyncBrowsing);
    EXPECT_EQ(validated(W::toggleSyncBrowsing).checked, true);
    EXPECT_EQ(dualPane->synchronizedBrowsing.firstSyncedPane(), dualPane->leftTabs()->selectedPane());
    EXPECT_EQ(dualPane->synchronizedBrowsing.secondSyncedPane(), dualPane->rightTabs()->selectedPane());

    // Closing one of the pair: the next step of the other turns synchronised browsing off.
    auto* right = dualPane->rightTabs();
    // The second tab is opened first so that closing c at index 0 does not take the side's only
    // tab.
    right->openTab(LocalFileSystemProvider::create(), folders[1], true);
    right->closeTab(0);
    // A closed pane is deleted through a deferred event. Delivering it here makes the pane really
    // gone before the check mark is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dualPane->activateTabs(dualPane->leftTabs());
    EXPECT_EQ(validated(W::toggleSyncBrowsing).checked, false);
    // Reports a step from a to a/x directly, without navigating, so no such folder has to exist.
    dualPane->syncBrowsing(dualPane->leftTabs()->selectedPane(), folders[0], folders[0] + "/x");
    EXPECT_FALSE(dualPane->synchronizedBrowsing.isSyncingBrowsing());
}

TEST_F(DualPaneCommandsTest, DisconnectWithoutTransfersSendsThePanesHome)
{
    auto server = std::make_shared<ServerProvider>(QStringLiteral("ftp:me@box:21"));
    // Both panes share one provider and sit in unselected tabs, one on each side.
    dualPane->leftTabs()->insertPane(new PaneViewController(server, "/pub", FileViewMode::list), 2, false);
    dualPane->rightTabs()->insertPane(new PaneViewController(server, "/pub", FileViewMode::list), 1, false);

    dualPane->disconnectServer(server->id());

    EXPECT_EQ(Testing::shownAlert(&window), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->disconnections == 1; }, 30000));
}

// One job checks the singular text and that cancelling the alert keeps everything running. Three
// jobs check the plural and that disconnecting cancels each of them.
TEST_F(DualPaneCommandsTest, DisconnectAsksWhileTransfersUseTheServer)
{
    struct Case {
        int jobs;
        QString answer;
        QString informativeText;
        bool disconnects;
    };
    const std::vector<Case> cases = {
        {1, "Cancel", "A transfer is still using this server. Disconnecting cancels it.", false},
        {3, "Disconnect", "3 transfers are still using this server. Disconnecting cancels them.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        // The identifier differs per case. The first case leaves its job active, and with a shared
        // identifier the second would count 4 jobs instead of 3.
        auto server = std::make_shared<ServerProvider>(QStringLiteral("sftp://me@box:%1").arg(c.jobs));
        QList<TransferJobPtr> jobs;
        for (int index = 0; index < c.jobs; ++index)
            jobs.append(waitingJob(server));
        ASSERT_EQ(TransferQueue::shared().activeJobs(server->id()).size(), c.jobs);

        dualPane->confirmDisconnect(server);
        Testing::settle();
        auto* alert = Testing::shownAlert(&window);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), "Disconnect from “Build Box”?");
        EXPECT_EQ(alert->informativeText(), c.informativeText);
        Testing::answer(alert, c.answer);

        if (c.disconnects) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server->disconnections == 1; }, 30000));
            EXPECT_TRUE(TransferQueue::shared().activeJobs(server->id()).isEmpty());
            for (const auto& job : jobs)
                EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::cancelled);
        } else {
            // Gives a disconnection started by mistake time to show before the count is expected
            // to be 0.
            Testing::settle();
            EXPECT_EQ(server->disconnections, 0);
            EXPECT_EQ(TransferQueue::shared().activeJobs(server->id()).size(), c.jobs);
        }
    }
}

TEST(DualPaneCommandTextsTest, Texts)
{
    EXPECT_EQ(DualPaneCommandTexts::noFolderToFollow("x"), "No “x” folder here to follow into");
    EXPECT_EQ(DualPaneCommandTexts::disconnectMessage("Box"), "Disconnect from “Box”?");
    EXPECT_EQ(DualPaneCommandTexts::disconnectInformativeText(2),
              "2 transfers are still using this server. Disconnecting cancels them.");
}

// The worked sequence with real panes: left at a, right at b; b has no x but has c.
TEST_F(DualPaneCommandsTest, SynchronisedBrowsingFollowsAndWaitsWhenAhead)
{
    const auto a = folders[0];
    const auto b = folders[1];
    // a gets x/y and c while b gets only c, so a step into x cannot be mirrored but one into c
    // can.
    folder.makeFolder("a/x/y");
    folder.makeFolder("a/c");
    folder.makeFolder("b/c");
    auto* left = dualPane->leftTabs()->selectedPane();
    auto* right = dualPane->rightTabs()->selectedPane();
    dualPane->activateTabs(dualPane->leftTabs());
    auto settled = [&] { return !left->controller().isLoading() && !right->controller().isLoading(); };
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    // The fixture opened the right pane at c. It goes to b before browsing is synchronised, so the
    // pair starts level at a and b.
    right->navigate(b, NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->history().currentPath == b && settled(); }, 30000));
    perform(W::toggleSyncBrowsing);
    ASSERT_TRUE(dualPane->synchronizedBrowsing.isValid());

    auto go = [&](const QString& path) {
        left->navigate(path, NavigationIntent::visit());
        ASSERT_TRUE(QTest::qWaitFor([&] { return left->history().currentPath == path && settled(); }, 30000));
        // The left pane's arrival may only then set the other pane moving. The short pause lets
        // that load begin, and the second wait lets it end, so callers read a finished state.
        Testing::settle(20);
        ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    };
    go(a + "/x");
    EXPECT_EQ(right->history().currentPath, b);
    EXPECT_EQ(dualPane->synchronizedBrowsing.levelsAhead(), 1);
    // The line shows it (its accessible name is the drawn text), and a later status update keeps it.
    right->controller().updateStatusBar();
    EXPECT_EQ(right->statusLabel()->accessibleName(), DualPaneCommandTexts::noFolderToFollow("x"));
    go(a + "/x/y");
    EXPECT_EQ(dualPane->synchronizedBrowsing.levelsAhead(), 2);
    // Climbing back uses up the levels the right pane never entered: the count falls from 2 to 1
    // at a/x and to 0 at a, with the right pane at b throughout.
    go(a + "/x");
    go(a);
    EXPECT_EQ(dualPane->synchronizedBrowsing.levelsAhead(), 0);
    EXPECT_EQ(right->history().currentPath, b);

    // The panes are level again and b has a c, so this step is followed.
    go(a + "/c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return right->history().currentPath == b + "/c"; }, 30000));
    // The follower's move was not reported back.
    EXPECT_EQ(left->history().currentPath, a + "/c");
}

// A pane ahead that jumps to the root makes the other climb to the root too, although the other could not
// mirror a climb of that many levels itself.
TEST_F(DualPaneCommandsTest, PaneAheadJumpingToTheRootTakesTheOtherAlong)
{
    folder.makeFolder("a/x");
    auto* left = dualPane->leftTabs()->selectedPane();
    auto* right = dualPane->rightTabs()->selectedPane();
    dualPane->activateTabs(dualPane->leftTabs());
    auto settled = [&] { return !left->controller().isLoading() && !right->controller().isLoading(); };
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    const auto b = folders[1];
    right->navigate(b, NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->history().currentPath == b && settled(); }, 30000));
    perform(W::toggleSyncBrowsing);

    left->navigate(folders[0] + "/x", NavigationIntent::visit());
    // Waits for the count, since the right pane has no x to enter and its path does not change.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dualPane->synchronizedBrowsing.levelsAhead() == 1 && settled(); }, 30000));
    left->navigate("/", NavigationIntent::visit());
    EXPECT_TRUE(QTest::qWaitFor([&] { return right->history().currentPath == "/"; }, 30000));
    // Both panes stand at the root, so neither is ahead any more.
    EXPECT_EQ(dualPane->synchronizedBrowsing.levelsAhead(), 0);
}
