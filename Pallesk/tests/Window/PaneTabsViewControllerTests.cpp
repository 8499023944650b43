/*
 * Drives a set of folder tabs through its public calls and commands and checks which pane is
 * selected, what order the tabs stand in and which callbacks fire. The fixture makes real folders
 * with one-letter names, so an expected tab order can be written as a list of letters. Callbacks
 * append words to one shared log, which tests clear before a step whose reports they compare. Menu
 * commands go through validateCommand for their enabled state and title, and through
 * performCommand for their effect. Tests that need a window or an alert hand the tab set to a
 * QMainWindow, which then owns it.
 */
#include "PaneTabsViewController.h"

#include "CommandItem.h"
#include "LocalPath.h"
#include "PaneCommands.h"
#include "PaneViewController.h"
#include "PlatformWords.h"
#include "TemporaryFolder.h"
#include "WindowCommands.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Pallesk;
namespace W = Pallesk::WindowCommands;
namespace C = Pallesk::PaneCommands;
using Testing::makeLocalPane;

namespace {

class PaneTabsTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    QStringList folders;
    // Reports in the order they arrived, from every tab set that makeTabs built in the same test.
    // It is not emptied between steps.
    std::vector<std::string> calls;

    void SetUp() override
    {
        // The order matters: position in this list is the index makeTabs uses, so folders.at(3) is
        // "d". Six names also cap makeTabs at a count of six.
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            folders.append(folder.makeFolder(QString::fromLatin1(name)));
    }

    // A tab set of count tabs on folders a, b, c...; its callbacks are recorded.
    std::unique_ptr<PaneTabsViewController> makeTabs(int count, qint64 selected)
    {
        // The callbacks are attached only after construction, so nothing the constructor does can
        // show up in the log. They capture the fixture, which therefore has to outlive the tab
        // set.
        QList<PaneViewController*> panes;
        for (int index = 0; index < count; ++index)
            panes.append(makeLocalPane(folders.at(index)));
        auto tabs = std::make_unique<PaneTabsViewController>(panes, selected);
        tabs->onSelectedPaneChange = [this](PaneViewController*) { calls.push_back("selected"); };
        tabs->onTabsChange = [this] { calls.push_back("tabs"); };
        tabs->onAddPane = [this](PaneViewController*) { calls.push_back("added"); };
        return tabs;
    }

    // Takes the text after the last slash of the pane's current path, so a pane on ".../b" gives
    // "b".
    QString name(PaneViewController* pane) const { return pane->history().currentPath.section(u'/', -1); }

    QStringList names(const PaneTabsViewController& tabs) const
    {
        QStringList result;
        for (auto* pane : tabs.panes())
            result.append(name(pane));
        return result;
    }

    // The title stays unset here, so a title found later was put there by validateCommand, which
    // changes the item it is given.
    static CommandItem menuItem(const QString& id, int tag = 0)
    {
        CommandItem item;
        item.id = id;
        item.tag = tag;
        return item;
    }

    // Sends the command with its default tag. A command that reads the tag, such as selecting by
    // number, has to be built by hand.
    static void perform(PaneTabsViewController& tabs, const QString& id)
    {
        Command command;
        command.id = id;
        tabs.performCommand(command);
    }
};

} // namespace

// An index past the end becomes the last tab (7 of three tabs gives 2) and a negative one becomes
// the first.
TEST_F(PaneTabsTest, CreationBringsTheSelectionIntoRange)
{
    EXPECT_EQ(makeTabs(3, 7)->selectedIndex(), 2);
    EXPECT_EQ(makeTabs(3, -2)->selectedIndex(), 0);
    auto tabs = makeTabs(3, 1);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_FALSE(tabs->showsTabBar());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PaneTabsTest, InsertingKeepsOrMovesTheSelection)
{
    auto tabs = makeTabs(3, 1);
    auto* selected = tabs->selectedPane();
    // Inserting d at 1 turns a, b, c into a, d, b, c. The selected pane b stays selected but moves
    // from index 1 to 2, and no "selected" is reported because the pane itself did not change.
    tabs->insertPane(makeLocalPane(folders.at(3)), 1, false);
    EXPECT_EQ(tabs->selectedPane(), selected);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "tabs"}));

    // An index beyond the end appends, so 99 puts e last.
    tabs->insertPane(makeLocalPane(folders.at(4)), 99, false);
    EXPECT_EQ(names(*tabs), (QStringList{"a", "d", "b", "c", "e"}));
    EXPECT_EQ(tabs->selectedPane(), selected);

    calls.clear();
    tabs->insertPane(makeLocalPane(folders.at(5)), 0, true);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(name(tabs->selectedPane()), QStringLiteral("f"));
    EXPECT_EQ(calls, (std::vector<std::string>{"added", "selected", "tabs"}));
}

// With tabs a to e, removing the selected c moves d into index 2 and selects it. Removing the
// selected e leaves no right neighbour, so the new last tab d is taken. Removing an unselected tab
// keeps the selected pane, whose index drops by one if the removed tab stood before it.
TEST_F(PaneTabsTest, RemovingSelectsTheRightNeighbourOrTheNewLast)
{
    struct Case {
        const char* name;
        int selected;
        int removed;
        const char* expectedSelection;
    };
    const std::vector<Case> cases{
        {"selected middle tab", 2, 2, "d"},
        {"selected last tab", 4, 4, "d"},
        {"tab left of the selected one", 3, 1, "d"},
        {"tab right of the selected one", 1, 3, "b"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto tabs = makeTabs(5, testCase.selected);
        calls.clear();
        auto* removed = tabs->removePane(testCase.removed);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(tabs->panes().size(), 4);
        EXPECT_FALSE(tabs->panes().contains(removed));
        EXPECT_EQ(name(tabs->selectedPane()), QString::fromLatin1(testCase.expectedSelection));
        // "selected" is reported even in the two cases where the selected pane stays the same.
        EXPECT_EQ(calls, (std::vector<std::string>{"selected", "tabs"}));
        // removePane hands the pane back to its caller, who has to dispose of it.
        PaneTabsViewController::discardPane(removed);
    }

    // The last remaining tab cannot be removed, and an index outside the set is refused. Both give
    // null and leave the tabs as they were; 3 is one past the end of three tabs.
    auto single = makeTabs(1, 0);
    EXPECT_EQ(single->removePane(0), nullptr);
    auto three = makeTabs(3, 0);
    EXPECT_EQ(three->removePane(3), nullptr);
    EXPECT_EQ(three->removePane(-1), nullptr);
    EXPECT_EQ(three->panes().size(), 3);
}

TEST_F(PaneTabsTest, SelectingIgnoresOutOfRangeAndAlwaysReports)
{
    auto tabs = makeTabs(3, 0);
    tabs->selectTab(5, false);
    tabs->selectTab(-1, false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Tab 0 is already selected, yet choosing it again still reports.
    tabs->selectTab(0, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"selected", "tabs"}));
    tabs->selectTab(2, false);
    EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(PaneTabsTest, NextAndPreviousWrapAround)
{
    auto tabs = makeTabs(3, 2);
    perform(*tabs, C::selectNextTab);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    perform(*tabs, C::selectPreviousTab);
    EXPECT_EQ(tabs->selectedIndex(), 2);

    // With a single tab there is nothing to move to or close, so these four commands are disabled.
    auto single = makeTabs(1, 0);
    for (const QString& id :
         {C::selectNextTab, C::selectPreviousTab, W::closeOtherTabs, W::closeTabsToTheRight}) {
        auto item = menuItem(id);
        EXPECT_FALSE(single->validateCommand(item)) << id.toStdString();
    }
    // The tag is a zero-based index: with three tabs 2 is the last valid value and 3 disables the
    // item.
    auto byNumber = menuItem(W::selectTabByNumber, 2);
    EXPECT_TRUE(tabs->validateCommand(byNumber));
    byNumber.tag = 3;
    EXPECT_FALSE(tabs->validateCommand(byNumber));
    Command command;
    command.id = W::selectTabByNumber;
    command.tag = 1;
    tabs->performCommand(command);
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(PaneTabsTest, CloseTabReadsCloseWindowWithOneTab)
{
    QMainWindow window;
    // The window takes ownership of its central widget, so the unique_ptr must let go or the tab
    // set would be deleted twice.
    auto* tabs = makeTabs(1, 0).release();
    window.setCentralWidget(tabs);
    window.show();
    auto item = menuItem(W::closeTab);
    EXPECT_TRUE(tabs->validateCommand(item));
    EXPECT_EQ(item.title, QStringLiteral("Close Window"));
    perform(*tabs, W::closeTab);
    EXPECT_FALSE(window.isVisible());

    auto two = makeTabs(2, 1);
    item = menuItem(W::closeTab);
    two->validateCommand(item);
    EXPECT_EQ(item.title, QStringLiteral("Close Tab"));
    perform(*two, W::closeTab);
    EXPECT_EQ(names(*two), QStringList{"a"});

    // A middle click on the only tab does nothing.
    two->closeTab(0);
    EXPECT_EQ(two->panes().size(), 1);
}

TEST_F(PaneTabsTest, ClosingOtherTabsAndTabsToTheRight)
{
    // With c selected, d and e go. c is then the last tab, which disables the command.
    auto tabs = makeTabs(5, 2);
    perform(*tabs, W::closeTabsToTheRight);
    EXPECT_EQ(names(*tabs), (QStringList{"a", "b", "c"}));
    auto item = menuItem(W::closeTabsToTheRight);
    EXPECT_FALSE(tabs->validateCommand(item));
    tabs->selectTab(1, false);
    perform(*tabs, W::closeOtherTabs);
    EXPECT_EQ(names(*tabs), QStringList{"b"});
}

TEST_F(PaneTabsTest, DuplicateTabOpensTheSameFolderAndViewModeToTheRight)
{
    QList<PaneViewController*> panes{makeLocalPane(folders.at(0)),
                                     makeLocalPane(folders.at(1), FileViewMode::columns),
                                     makeLocalPane(folders.at(2))};
    PaneTabsViewController tabs(panes, 1);
    // The copy of b lands at index 2, directly after its source, and becomes selected; c moves on
    // to index 3.
    perform(tabs, W::newTab);
    ASSERT_EQ(tabs.panes().size(), 4);
    EXPECT_EQ(tabs.selectedIndex(), 2);
    auto* duplicate = tabs.selectedPane();
    EXPECT_EQ(duplicate->history().currentPath, folders.at(1));
    EXPECT_EQ(duplicate->viewMode(), FileViewMode::columns);
    EXPECT_EQ(duplicate->provider(), panes.at(1)->provider());
}

TEST_F(PaneTabsTest, TheContextMenuSelectsItsTabAndFitsTheProvider)
{
    auto tabs = makeTabs(3, 0);
    // Building the menu already selects the tab it belongs to, before any item is chosen.
    auto menu = tabs->makeTabMenu(2);
    ASSERT_TRUE(menu);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    QStringList titles;
    for (auto* item : menu->actions()) {
        if (!item->isSeparator())
            titles.append(item->text());
    }
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Copy Path"), PlatformWords::showInFileManager(),
                           QStringLiteral("Open in Terminal"), QStringLiteral("Duplicate Tab"),
                           QStringLiteral("Duplicate Tab in Other Pane"),
                           QStringLiteral("Move Tab to Other Pane"), QStringLiteral("Close Tab"),
                           QStringLiteral("Close Other Tabs"), QStringLiteral("Close Tabs to the Right")}));
    // An index without a tab gives no menu.
    EXPECT_FALSE(tabs->makeTabMenu(3));
}

TEST_F(PaneTabsTest, TheFolderCommandsAreEnabledForEveryProvider)
{
    auto remote =
        std::make_shared<Testing::EmptyRemoteProvider>(QStringLiteral("remote"), QStringLiteral("Box"));
    PaneTabsViewController tabs({new PaneViewController(remote, QStringLiteral("/data"), FileViewMode::list)},
                                0);
    Testing::RunningTerminals terminals;
    for (const QString& id : {W::copyFolderPath, W::copyFolderURL, W::showFolderInFinder,
                              W::openFolderInTerminal, W::toggleTerminal, W::disconnectTab}) {
        auto item = menuItem(id);
        EXPECT_TRUE(tabs.respondsToCommand(item.id)) << id.toStdString();
        EXPECT_TRUE(tabs.validateCommand(item)) << id.toStdString();
    }
    // The terminal item says which way it toggles the selected pane's terminal.
    perform(tabs, W::toggleTerminal);
    EXPECT_TRUE(terminals.shown.contains(tabs.selectedPane()));
    auto item = menuItem(W::toggleTerminal);
    EXPECT_TRUE(tabs.validateCommand(item));
    EXPECT_EQ(item.title, QStringLiteral("Hide Terminal"));
}

TEST_F(PaneTabsTest, ATabOfAFolderNamedInBytesCopiesItsPathByteForByteAndShowsMarks)
{
    // The byte e9 is not followed by a continuation byte, so it is invalid UTF-8 and is shown as
    // U+FFFD. The three bytes after it encode U+202E, an invisible direction override, which is
    // shown as a visible mark instead.
    const QString odd = LocalPath::fromBytes(LocalPath::toBytes(folder.path()) + "/caf\xe9\xe2\x80\xae");
    ASSERT_EQ(::mkdir(LocalPath::toBytes(odd).constData(), 0700), 0);
    PaneTabsViewController tabs({makeLocalPane(odd)}, 0);
    EXPECT_EQ(tabs.panes().first()->folderName(odd), QStringLiteral("caf\uFFFD\u27E8U+202E\u27E9"));
    auto menu = tabs.makeTabMenu(0);
    ASSERT_TRUE(menu);
    menu->actions().first()->trigger();
    // The raw clipboard bytes are compared, since reading them as text would decode them and lose
    // the invalid byte.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
              LocalPath::toBytes(odd));
    ::rmdir(LocalPath::toBytes(odd).constData()); // QTemporaryDir cannot remove names that are not UTF-8
}

TEST_F(PaneTabsTest, ATabClosedAfterItsQuestionIsTheOneAskedAbout)
{
    Testing::RunningTerminals running;
    QMainWindow window;
    auto* tabs = makeTabs(4, 0).release();
    window.setCentralWidget(tabs);
    window.show();
    // Held as a pointer because the pane's index changes while the question is open.
    auto* asked = tabs->panes().at(2);
    // A pane in this set counts as having a busy terminal, which makes closeTab ask first.
    running.panes.insert(asked);

    tabs->closeTab(2);
    auto* question = Testing::shownAlert(&window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Close the tab while its Terminal is running a command?"));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Closing the tab stops what’s running in its Terminal."));
    // Meanwhile a tab before it goes away, so the one asked about now stands at index 1.
    PaneTabsViewController::discardPane(tabs->removePane(0));
    Testing::answer(question, QStringLiteral("Close Tab"));
    // Removing a left b, c, d. The answer closes c, the pane asked about; going by the old index 2
    // would have closed d.
    EXPECT_EQ(names(*tabs), (QStringList{"b", "d"}));

    auto* kept = tabs->panes().at(1);
    running.panes.insert(kept);
    tabs->closeTab(1);
    Testing::answer(Testing::shownAlert(&window), QStringLiteral("Cancel"));
    EXPECT_TRUE(tabs->panes().contains(kept));

    // Closing other tabs asks nothing.
    tabs->selectTab(0, false);
    // d is still marked as running, so this shows that closing in bulk goes ahead without the
    // question.
    perform(*tabs, W::closeOtherTabs);
    EXPECT_EQ(Testing::shownAlert(&window), nullptr);
    EXPECT_EQ(names(*tabs), QStringList{"b"});
}

TEST_F(PaneTabsTest, TheStripFollowsThePanes)
{
    auto tabs = makeTabs(3, 1);
    tabs->updateTabBar();
    ASSERT_EQ(tabs->tabBar()->tabs().size(), 3);
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 1);
    const auto& second = tabs->tabBar()->tabs().at(1);
    EXPECT_EQ(second.toolTip, tabs->panes().at(1)->locationTitle());
    // A local pane has no server to name and no connection to wait for.
    EXPECT_FALSE(second.serverName.has_value());
    EXPECT_FALSE(second.isConnecting);

    tabs->setShowsTabBar(true);
    EXPECT_EQ(tabs->tabBar()->height(), PaneTabsViewController::tabBarHeight);
    tabs->setShowsTabBar(false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    // Gestures on the strip reach the tabs.
    tabs->tabBar()->onSelectTab(2);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // c stays selected when a is closed, moving to index 1. The new tab then duplicates it to its
    // right, giving b, c, c.
    tabs->tabBar()->onCloseTab(0);
    EXPECT_EQ(names(*tabs), (QStringList{"b", "c"}));
    tabs->tabBar()->onNewTab();
    EXPECT_EQ(names(*tabs), (QStringList{"b", "c", "c"}));
}
