/*
 * Drives the main window's split of sidebar, dual pane and inspector through the commands and
 * callbacks the program uses, and checks what reaches the other parts. Layout and inspector state
 * go through Defaults, so a second controller built in the same test stands for a relaunch.
 * Listing, measuring and reading info finish later, and the tests wait for a visible result before
 * going on. The fixture resets the stored state and must do so before any controller is built, as
 * controllers take it up when they are made.
 */
#include "BrowserSplitViewController.h"

#include "ByteCountFormatter.h"
#include "FileListModel.h"
#include "PaneController.h"
#include "SpaceMapBlocksView.h"

#include "CommandItem.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "InspectorPanelViewController.h"
#include "InspectorViewController.h"
#include "PaneCommands.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SettledJobs.h"
#include "SidebarViewController.h"
#include "SpaceMapViewController.h"
#include "TemporaryFolder.h"
#include "TransferDetailsViewController.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;

namespace {

class BrowserSplitTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QStringList folders;

    // Removes what earlier tests stored, then gives each side one tab: folder a on the left, b on
    // the right. Folder c stays free as a place neither pane shows. The tabs are saved after the
    // removal, which would otherwise wipe them.
    void SetUp() override
    {
        for (const char* key :
             {"PaneTabs.left", "PaneTabs.right", "BrowserSplit", "DualPane", "InspectorMode"})
            Defaults::standard().remove(QString::fromLatin1(key));
        for (const char* name : {"a", "b", "c"})
            folders.append(folder.makeFolder(QString::fromLatin1(name)));
        saveTabsState(PaneTabsState{{PaneLocation{folders[0]}}, 0}, PaneSide::left);
        saveTabsState(PaneTabsState{{PaneLocation{folders[1]}}, 0}, PaneSide::right);
    }

    static Command command(const QString& id)
    {
        Command sent;
        sent.id = id;
        return sent;
    }
};

} // namespace

TEST_F(BrowserSplitTest, SidebarDualPaneAndInspectorSideBySide)
{
    BrowserSplitViewController browser;
    auto* split = browser.splitView();
    // An ASSERT, because the widgets at 0, 1 and 2 are used below.
    ASSERT_EQ(split->count(), 3);
    EXPECT_EQ(split->widget(0), browser.sidebarViewController());
    EXPECT_EQ(split->widget(1), browser.dualPaneViewController());
    EXPECT_EQ(split->widget(2), browser.inspectorPanelViewController());
    EXPECT_EQ(browser.sidebarViewController()->minimumWidth(), 160);
    EXPECT_EQ(browser.sidebarViewController()->maximumWidth(), 300);
    EXPECT_EQ(browser.inspectorPanelViewController()->minimumWidth(), 240);
    EXPECT_EQ(browser.inspectorPanelViewController()->maximumWidth(), 520);
    // Closed at first; the inspector's commands are enabled.
    EXPECT_TRUE(browser.isInspectorCollapsed());
    // Kept by the panel itself, apart from the split's collapsed state; the two have to agree.
    EXPECT_FALSE(browser.inspectorPanelViewController()->isShown);
    for (const QString& id : {PaneCommands::showInspector, W::toggleInspector, W::toggleSpaceMap}) {
        CommandItem item;
        item.id = id;
        EXPECT_TRUE(browser.validateCommand(item)) << id.toStdString();
    }
    CommandItem spaceMap;
    spaceMap.id = W::toggleSpaceMap;
    // Validation also writes the title into the item, so it is called here for that effect and its
    // result is not needed.
    browser.validateCommand(spaceMap);
    EXPECT_EQ(spaceMap.title, QStringLiteral("Show Space Map"));

    // Show Transfer Details opens the inspector on the transfer cards; the second time it goes back.
    CommandItem details;
    details.id = W::toggleTransferDetails;
    EXPECT_TRUE(browser.validateCommand(details));
    EXPECT_EQ(details.title, QStringLiteral("Show Transfer Details"));
    browser.performCommand(command(W::toggleTransferDetails));
    auto* inspector = browser.inspectorPanelViewController();
    EXPECT_TRUE(browser.isShowingTransferDetails());
    EXPECT_TRUE(inspector->isShown);
    // This browser is never shown on screen, so isVisible() would be false for every page.
    // isHidden() tells whether the page itself was hidden.
    EXPECT_FALSE(inspector->transferDetailsViewController()->isHidden());
    // The mode is stored as soon as it changes, and the next inspector starts from this value.
    EXPECT_EQ(Defaults::standard().string(QStringLiteral("InspectorMode")), QStringLiteral("transfers"));
    // The same item is validated again: its title follows the state at the time of the call and
    // doesn't update by itself.
    browser.validateCommand(details);
    EXPECT_EQ(details.title, QStringLiteral("Hide Transfer Details"));
    browser.performCommand(command(W::toggleTransferDetails));
    // The second toggle goes back to the info page; it changes the mode rather than just hiding
    // the cards.
    EXPECT_EQ(inspector->mode(), InspectorPanelViewController::Mode::info);
    EXPECT_TRUE(inspector->transferDetailsViewController()->isHidden());
}

TEST_F(BrowserSplitTest, TheInspectorOpensInItsStoredMode)
{
    using Mode = InspectorPanelViewController::Mode;
    // Stored names are matched with their case: "Transfers" is not "transfers" and falls back to
    // the info page, as an unknown value does.
    for (const auto& [stored, mode] :
         {std::pair{"transfers", Mode::transfers}, std::pair{"spaceMap", Mode::spaceMap},
          std::pair{"Transfers", Mode::info}, std::pair{"", Mode::info}}) {
        // Written before the inspector is built, because the constructor picks the mode and hides
        // the other pages accordingly.
        Defaults::standard().setString(QStringLiteral("InspectorMode"), QString::fromLatin1(stored));
        InspectorPanelViewController inspector;
        EXPECT_EQ(inspector.mode(), mode) << stored;
        EXPECT_EQ(inspector.transferDetailsViewController()->isHidden(), mode != Mode::transfers) << stored;
    }
}

TEST_F(BrowserSplitTest, TheSidebarShowsItsSectionsAndToggleSidebarOutlastsARelaunch)
{
    QMainWindow window;
    auto* browser = new BrowserSplitViewController;
    // The window takes ownership of the browser, so it is created with new and never deleted here.
    window.setCentralWidget(browser);
    window.resize(1180, 720);
    window.show();
    auto* sidebar = browser->sidebarViewController();
    // The sections are filled in after the window is shown, so the first one can't be read before
    // this wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebar->sections().isEmpty(); }, 30000));
    EXPECT_TRUE(sidebar->isVisible());
    EXPECT_EQ(sidebar->sections().first().title, QStringLiteral("Favorites"));
    EXPECT_GE(sidebar->width(), BrowserSplitViewController::sidebarMinimumWidth);

    CommandItem toggle;
    toggle.id = W::toggleSidebar;
    toggle.kind = CommandItem::Kind::menuItem;
    ASSERT_TRUE(browser->respondsToCommand(toggle.id));
    EXPECT_TRUE(browser->validateCommand(toggle));
    browser->performCommand(command(W::toggleSidebar));
    EXPECT_TRUE(browser->isSidebarCollapsed());
    EXPECT_LE(browser->dualPaneViewController()->x(), 1); // only the split handle before it

    // A new window (a relaunch) reads the split's saved state: still hidden; toggling brings it back at a
    // width the split allows.
    BrowserSplitViewController relaunched;
    relaunched.resize(1180, 720);
    relaunched.show();
    Testing::settle();
    EXPECT_TRUE(relaunched.isSidebarCollapsed());
    relaunched.performCommand(command(W::toggleSidebar));
    EXPECT_FALSE(relaunched.isSidebarCollapsed());
    // value(0) gives 0 if the split had no sizes, which the lower bound would catch.
    const int width = relaunched.splitView()->sizes().value(0);
    EXPECT_GE(width, BrowserSplitViewController::sidebarMinimumWidth);
    EXPECT_LE(width, BrowserSplitViewController::sidebarMaximumWidth);
}

TEST_F(BrowserSplitTest, CommandsReachTheActivePaneItsTabsAndTheDualPane)
{
    BrowserSplitViewController browser;
    auto* dualPane = browser.dualPaneViewController();
    // The right side is made active first, so that a command wrongly sent to the left one, the
    // side checked for no change, would show.
    dualPane->activateTabs(dualPane->rightTabs());

    EXPECT_TRUE(browser.respondsToCommand(W::newTab));
    browser.performCommand(command(W::newTab));
    // The right side goes from one tab to two while the left keeps its one.
    EXPECT_EQ(dualPane->rightTabs()->panes().size(), 2);
    EXPECT_EQ(dualPane->leftTabs()->panes().size(), 1);

    CommandItem closeTab;
    closeTab.id = W::closeTab;
    EXPECT_TRUE(browser.validateCommand(closeTab));
    EXPECT_EQ(closeTab.title, QStringLiteral("Close Tab"));

    EXPECT_TRUE(browser.respondsToCommand(WindowCommands::saveWorkspace));
    // An unknown command must be turned down by both questions: whether anything responds to it
    // and whether it is enabled.
    EXPECT_FALSE(browser.respondsToCommand(QStringLiteral("noSuchCommand")));
    CommandItem unknown;
    unknown.id = QStringLiteral("noSuchCommand");
    EXPECT_FALSE(browser.validateCommand(unknown));
}

TEST_F(BrowserSplitTest, SidebarPlacesOpenInTheActivePane)
{
    QMainWindow window;
    auto* browser = new BrowserSplitViewController;
    window.setCentralWidget(browser);
    window.show();
    Testing::settle();
    auto* sidebar = browser->sidebarViewController();
    // The browser sets this callback when it connects the sidebar; it has to be there before the
    // test calls it in place of a click.
    ASSERT_TRUE(sidebar->onSelectLocation);
    sidebar->onSelectLocation(folders[2]);
    // The pane's listing applies the visit; the request leaves with the active pane.
    EXPECT_EQ(browser->dualPaneViewController()->activeTabs(), browser->dualPaneViewController()->leftTabs());

    // Space-map sizes reach the active pane; a report for another pane empties the first one's.
    auto* spaceMap = browser->inspectorPanelViewController()->spaceMapViewController();
    auto* left = browser->dualPaneViewController()->leftTabs()->selectedPane();
    auto* right = browser->dualPaneViewController()->rightTabs()->selectedPane();
    // Calls the map's callback directly with made-up sizes, so the routing is tested without
    // measuring a folder.
    spaceMap->onFolderSizesChange({{folders[0], 42}});
    EXPECT_EQ(left->measuredFolderSizes().value(folders[0]), 42);
    // Switching sides alone isn't checked for an effect on the sizes; it decides where the next
    // report goes. That report gives folder b its 7 in the right pane and clears the 42 from the
    // left.
    browser->dualPaneViewController()->activateTabs(browser->dualPaneViewController()->rightTabs());
    spaceMap->onFolderSizesChange({{folders[1], 7}});
    EXPECT_TRUE(left->measuredFolderSizes().isEmpty());
    EXPECT_EQ(right->measuredFolderSizes().value(folders[1]), 7);
    // An empty report clears the pane's sizes rather than leaving the last ones in place.
    spaceMap->onFolderSizesChange({});
    EXPECT_TRUE(right->measuredFolderSizes().isEmpty());
}

TEST_F(BrowserSplitTest, ShowSpaceMapSortsBySizeAndItsBlocksDriveThePane)
{
    // Written before the window opens, so the first listing already has its three entries: two
    // folders and a text file. The sizes are far enough apart to make the order by size certain.
    folder.write(QStringLiteral("a/large/one.bin"), QByteArray(400'000, 'l'));
    folder.write(QStringLiteral("a/small/two.bin"), QByteArray(40'000, 's'));
    folder.write(QStringLiteral("a/note.txt"), QByteArray(9000, 'n'));
    QMainWindow window;
    auto* browser = new BrowserSplitViewController;
    window.setCentralWidget(browser);
    window.resize(1200, 700);
    window.show();
    // The clicks below need a window that is really on screen, with its final layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pane = browser->dualPaneViewController()->leftTabs()->selectedPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->items().size() == 3; }, 30000));
    auto* spaceMap = browser->inspectorPanelViewController()->spaceMapViewController();
    // Set up before the command, so the first measurement can't be missed.
    QSignalSpy applied(spaceMap, &SpaceMapViewController::measurementApplied);

    browser->performCommand(command(W::toggleSpaceMap));
    // The false means descending, which puts the largest entry first.
    EXPECT_EQ(pane->sortOrder(), (FileSortOrder{FileSortField::size, false}));
    EXPECT_TRUE(browser->isShowingSpaceMap());
    EXPECT_TRUE(spaceMap->isVisible());
    const QString large = folders[0] + QStringLiteral("/large");
    const QString small = folders[0] + QStringLiteral("/small");
    // Both conditions are needed: before measuring begins the map isn't measuring either, and the
    // signal shows that a result has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spaceMap->isMeasuring() && !applied.isEmpty(); }, 30000));
    // The pane's size column carries the measured folder sizes, largest first.
    const auto sizes = pane->measuredFolderSizes();
    // Folders alone are listed here: large and small, without note.txt, whose size the listing
    // already has.
    EXPECT_EQ(sizes.keys().size(), 2);
    // A lower bound, so the test doesn't depend on how much beyond the 400,000 bytes of one.bin is
    // counted.
    EXPECT_GE(sizes.value(large), 400'000);
    EXPECT_EQ(pane->controller().model().sizeText(pane->items().at(0)),
              ByteCountFormatter::string(sizes.value(large)));
    EXPECT_EQ(pane->items().at(0).path, large);

    // A click on a block selects its item in the pane; a double click on a folder's block opens it.
    auto* blocks = spaceMap->blocksView();
    // Finds the block's centre and converts it from the view's coordinates to the window's, as the
    // clicks are sent to the window. It is looked up anew for each click, since blocks can move
    // when the map is laid out again. With no such block it records a failure and returns the
    // point 0, 0.
    const auto centreOf = [&](const QString& path) {
        for (const auto& block : blocks->blocks()) {
            if (block.entry && block.entry->path == path)
                return blocks->mapTo(&window, block.frame.center().toPoint());
        }
        ADD_FAILURE() << "no block for " << path.toStdString();
        return QPoint();
    };
    // Sent to the window rather than the view, so Qt finds the widget under the point as it does
    // for a real click.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(small));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->selectedItems().size() == 1; }, 30000));
    EXPECT_EQ(pane->selectedItems().value(0).path, small);
    // The selection makes a full circle: from block to pane and back to the map, which then marks
    // the same path.
    EXPECT_TRUE(QTest::qWaitFor([&] { return blocks->selectedPaths() == QSet<QString>{small}; }, 30000));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(large));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->history().currentPath == large; }, 30000));
    // The map follows the pane into the folder; the double click itself is checked through the
    // pane's history just above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spaceMap->folderPath() == large; }, 30000));

    // Closing the inspector stops the measuring; opening it measures the pane's folder again.
    browser->performCommand(command(W::toggleInspector));
    EXPECT_FALSE(spaceMap->folderPath());
    EXPECT_TRUE(pane->measuredFolderSizes().isEmpty());
    // Drops the earlier signals, so the wait below needs a new measurement to succeed.
    applied.clear();
    browser->performCommand(command(W::toggleInspector));
    // The folder is set during the command, while its sizes arrive later.
    EXPECT_EQ(spaceMap->folderPath(), large);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty(); }, 30000));

    // Hiding the map stops it, and the pane's measured sizes go.
    browser->performCommand(command(W::toggleSpaceMap));
    EXPECT_FALSE(browser->isShowingSpaceMap());
    EXPECT_FALSE(spaceMap->folderPath());
    EXPECT_TRUE(pane->measuredFolderSizes().isEmpty());
}

namespace {

TEST_F(BrowserSplitTest, GetInfoOpensTheInfoPageWhichFollowsTheActivePaneOnlyWhileOpen)
{
    // Written before the window opens, so the pane's first listing includes it.
    const QString file = folder.write(QStringLiteral("a/notes.txt"), "notes");
    QMainWindow window;
    auto* browser = new BrowserSplitViewController;
    window.setCentralWidget(browser);
    window.resize(1200, 700);
    window.show();
    auto* pane = browser->dualPaneViewController()->leftTabs()->selectedPane();
    // The file has to be listed before it can be selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->items().isEmpty(); }, 30000));
    auto* info = browser->inspectorPanelViewController()->infoViewController();

    // Closed: the selection is remembered, nothing is read.
    ASSERT_TRUE(browser->isInspectorCollapsed());
    pane->selectItem(file);
    // An update would follow the inspector's delay, whose timer marks nothing when it does not run: the
    // delay passes, and then what the pool had to read has landed.
    QTest::qWait(InspectorViewController::updateDelayMilliseconds + 200);
    ASSERT_TRUE(Testing::settleJobs());
    // An empty title shows that the closed inspector did not load the selected file.
    EXPECT_TRUE(info->titleLabel()->text().isEmpty());

    // Get Info, as the pane sends it: the info page opens on the last selection.
    Command getInfo = command(PaneCommands::getInfo);
    // Goes through the shared router, starting at the file view, and so tests the whole way from
    // the pane up to the browser rather than calling the browser directly.
    ASSERT_TRUE(CommandRouter::shared().perform(getInfo, pane->currentFileView()));
    EXPECT_FALSE(browser->isInspectorCollapsed());
    EXPECT_FALSE(info->isHidden());
    // The file was selected while the inspector was closed and isn't selected again, so its name
    // can appear only if that selection was remembered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return info->titleLabel()->text() == u"notes.txt"; }, 30000));

    // Toggle Inspector closes and opens it, and the state comes back with the next window.
    browser->performCommand(command(W::toggleInspector));
    EXPECT_TRUE(browser->isInspectorCollapsed());
    // A temporary browser reads the saved state and is gone at the end of the line. As the first
    // window is still open, the state must have been stored by the toggle.
    EXPECT_TRUE(BrowserSplitViewController().isInspectorCollapsed());
    browser->performCommand(command(W::toggleInspector));
    EXPECT_FALSE(browser->isInspectorCollapsed());
    BrowserSplitViewController relaunched;
    EXPECT_FALSE(relaunched.isInspectorCollapsed());
    // The restored state has to reach the panel too and not just the split; otherwise an open
    // inspector would behave as a closed one.
    EXPECT_TRUE(relaunched.inspectorPanelViewController()->isShown);
}

} // namespace
