/*
 * Checks the menu bar from buildMainMenu, mostly on its own and at the end inside a real main
 * window with two panes. The helpers walk the menus item by item or set up what the bar reads, and
 * whole menus are compared as dumped text. Feature items come from command sets in a shared
 * registry, so tests that need them hold a PresentFeaturesScope while building, and what they
 * expect depends on which areas are built. The recent folders, the saved tabs and that registry
 * outlive a single test, so the tests that change the recent folders or register a set of their
 * own clean up after themselves.
 */
#include "AppDelegate.h"
#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "MainMenu.h"
#include "MainMenuItems.h"
#include "MainWindowController.h"
#include "MenuCommand.h"
#include "MenuDump.h"
#include "PaneCommandSet.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "PresentFeaturesScope.h"
#include "RecentFolderStore.h"
#include "WindowTestSupport.h"

#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Pallesk;

namespace {

// Visits an item before the items of its submenu, and passes the titles on the way to it, as in
// "Edit › Copy Path › Name". An item that opens a submenu is visited too, so a visitor that wants
// commands only has to skip it.
void forEachItem(const QMenu* menu, const QString& path,
                 const std::function<void(QAction*, const QString&)>& visit)
{
    for (auto* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const auto itemPath = path + QStringLiteral(" › ") + item->text();
        visit(item, itemPath);
        if (item->menu())
            forEachItem(item->menu(), itemPath, visit);
    }
}

// The bar's own titles only start the paths and are not visited. Each entry of the bar must have a
// menu, as it is used without a test for null.
void forEachItem(const QMenuBar* bar, const std::function<void(QAction*, const QString&)>& visit)
{
    for (auto* top : bar->actions())
        forEachItem(top->menu(), top->text(), visit);
}

// The emptied list is saved as well, so that neither the store in memory nor its saved state
// carries folders over into another test.
void clearRecentFolders()
{
    RecentFolderStore::shared().setVisits({});
    RecentFolderStore::shared().save();
}

// Only names the paths and creates nothing: a test decides which of them exist by making the
// folders itself.
StandardLocation::Folders folders(const QString& home)
{
    return {home, home + "/Desktop", home + "/Documents", home + "/Downloads"};
}

} // namespace

// Each key is entered under the first item that has it, and any later item with the same key fails
// the test with both paths in the message.
TEST(MainMenuTest, NoTwoCommandsShareAShortcut)
{
    // Every key of every item counts, the features' items included, the desktop's own keys beside the mapped
    // ones (Delete, Backspace, Alt+arrows) and the window's keys without an item (Shift+Delete).
    const Testing::PresentFeaturesScope features;
    // Passed to buildMainMenu so that keys without a menu item have a widget to sit on; they are
    // read back from its actions below.
    QWidget window;
    std::unique_ptr<QMenuBar> bar(buildMainMenu({}, &window));
    QHash<QString, QString> owners;
    const auto claim = [&](QAction* item, const QString& path) {
        // shortcuts() gives all the keys of an item, where shortcut() would give only the first
        // and miss the alternatives.
        for (const auto& shortcut : item->shortcuts()) {
            // The portable form reads the same on every platform and in every language, so the key
            // names spelled out below can be looked up in it.
            const auto keys = shortcut.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owners.contains(keys))
                << keys.toStdString() << " is both " << owners.value(keys).toStdString() << " and "
                << path.toStdString();
            owners.insert(keys, path);
        }
    };
    forEachItem(bar.get(), claim);
    // These must be actions that are not in the bar too: one found in both places would be claimed
    // twice and reported as clashing with itself.
    for (auto* item : window.actions())
        claim(item, item->text());
    // Without this the test would also pass if the extra keys were never assigned, since a missing
    // key clashes with nothing.
    for (const char* keys : {"Ctrl+Backspace", "Del", "Shift+Del", "Backspace", "Alt+Left", "Alt+Right",
                             "Alt+Up", "Ctrl+Up", "Ctrl+[", "Ctrl+]"})
        EXPECT_TRUE(owners.contains(QString::fromLatin1(keys))) << keys;
    // Two keys of one item are no clash: Del and Ctrl+Backspace must lead to the same item, and so
    // must Backspace and Alt+Left.
    EXPECT_EQ(owners.value(QStringLiteral("Del")), owners.value(QStringLiteral("Ctrl+Backspace")));
    EXPECT_EQ(owners.value(QStringLiteral("Backspace")), owners.value(QStringLiteral("Alt+Left")));
}

TEST(MainMenuTest, EveryCommandItemSendsACommand)
{
    const Testing::PresentFeaturesScope features;
    std::unique_ptr<QMenuBar> bar(buildMainMenu());
    forEachItem(bar.get(), [](QAction* item, const QString& path) {
        // Items that open a submenu send nothing themselves, and Check for Updates is the one
        // other item allowed to have no command. It is matched by the end of the path, which
        // begins with the title of its menu.
        if (item->menu() || path.endsWith(QStringLiteral("Check for Updates…")))
            return;
        EXPECT_FALSE(MenuCommand::action(item).isEmpty()) << path.toStdString();
    });
}

// A menu can be needed in more than one place, and each caller owns what it gets. Two calls must
// therefore give two menus with equal contents, here each deleted by its own unique_ptr.
TEST(MainMenuTest, FactoriesGiveSeparateMenus)
{
    const Testing::PresentFeaturesScope features;
    std::unique_ptr<QMenu> first(ArrangeByMenu());
    std::unique_ptr<QMenu> second(ArrangeByMenu());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(dumpMenu(first.get()), dumpMenu(second.get()));
    // Name, Date Modified and Size, a separator, then Ascending and Descending.
    EXPECT_EQ(first->actions().size(), 6);
    EXPECT_EQ(first->title(), "Arrange By");
    // Each factory is paired with the feature area that supplies its items.
    for (const auto& [factory, feature] :
         {std::pair{&makeChangeCaseMenu, "BatchRename"}, std::pair{&makeCompressMenu, "ArchiveCommands"},
          std::pair{&makeGitMenu, "GitCommands"}}) {
        std::unique_ptr<QMenu> a(factory(nullptr));
        std::unique_ptr<QMenu> b(factory(nullptr));
        EXPECT_EQ(dumpMenu(a.get()), dumpMenu(b.get()));
        // A factory returns a menu either way; the menu is empty exactly when its area is not
        // built.
        EXPECT_EQ(a->actions().isEmpty(), !Testing::isFeatureBuilt(QLatin1String(feature))) << feature;
    }
}

TEST(MainMenuTest, FeatureMenusTakeTheItemsOfTheRegisteredSets)
{
    // Separators are kept as "-", since their place among the items is part of what is checked.
    const auto titles = [](QMenu* menu) {
        QStringList result;
        for (auto* action : menu->actions())
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    };
    const Testing::PresentFeaturesScope features;
    std::unique_ptr<QMenu> standing(makeGitMenu());
    if (Testing::isFeatureBuilt(QStringLiteral("GitCommands"))) {
        EXPECT_EQ(titles(standing.get()).first(), "Commit…") << "the Git commands' items";
    }

    // A set in place of the one that gives the Git menu its items.
    for (const auto& present : PaneCommandSets::registered()) {
        // Any set with at least one Git item is taken out whole, or its items would mix with those
        // of the test's set and the exact list below would not match.
        if (std::any_of(present.mainMenuItems.begin(), present.mainMenuItems.end(),
                        [](const MainMenuItem& item) { return item.menu == MainMenus::git; }))
            PaneCommandSets::remove(present.name);
    }
    const QString push = QStringLiteral("test.push");
    PaneCommandSets::Registration registration{QStringLiteral("git-test"), QString(), {}};
    // Listed out of order on purpose: the numbers 20, 15 and 10 have to come out as Pull,
    // separator, Push. The Docker and file server items show that an item goes only to the menu it
    // names.
    registration.mainMenuItems = {
        {MainMenus::git, 20, QStringLiteral("Push"), push, {}, {}},
        MainMenuItem::separator(MainMenus::git, 15),
        {MainMenus::git, 10, QStringLiteral("Pull"), QStringLiteral("test.pull"), {}, {}},
        {MainMenus::docker, 10, QStringLiteral("Elsewhere"), QStringLiteral("test.elsewhere"), {}, {}},
        {MainMenus::fileServer, 10, QStringLiteral("Server Files…"), PaneCommands::upload, {}, {}}};
    PaneCommandSets::add(registration);
    // Everything is built while the set is registered, and the set is removed before the first
    // check, so that an ASSERT that returns early cannot leave it behind for other tests. The
    // finished menus keep their items.
    std::unique_ptr<QMenu> git(makeGitMenu());
    std::unique_ptr<QMenu> caseMenu(makeChangeCaseMenu());
    std::unique_ptr<QMenuBar> bar(buildMainMenu());
    PaneCommandSets::remove(registration.name);

    QMenu* file = bar->actions().at(1)->menu();
    ASSERT_EQ(bar->actions().at(1)->text(), "File");
    const auto fileTitles = titles(file);
    // If "Request Files…" were missing, indexOf would give -1 and the first title would be
    // compared, so the check fails without reading out of range.
    EXPECT_EQ(fileTitles.at(fileTitles.indexOf("Request Files…") + 1), "Server Files…")
        << "the File menu's server items";

    EXPECT_EQ(titles(git.get()), (QStringList{"Pull", "-", "Push"}));
    // The command must come along with the title; Push is last because it has the highest number.
    EXPECT_EQ(MenuCommand::action(git->actions().last()), push);
    if (Testing::isFeatureBuilt(QStringLiteral("BatchRename"))) {
        // The eight case styles, from lowercase to kebab-case. The set names three other menus, so
        // this one must be as it was.
        EXPECT_EQ(caseMenu->actions().size(), 8) << "a menu the set gives nothing keeps its items";
    }
}

TEST(MainMenuTest, GoMenuListsOnlyExistingStandardFolders)
{
    // Downloads is not made, so the expected list has no line for it, while Home, Desktop and
    // Documents appear with their full paths.
    Testing::TemporaryFolder home;
    home.makeFolder("Desktop");
    home.makeFolder("Documents");
    clearRecentFolders();
    // No submenus are handed in for Recent Folders and Servers, and the bar must still show both,
    // each with its placeholder.
    std::unique_ptr<QMenuBar> bar(buildMainMenu(MainMenuSubmenus{nullptr, nullptr, folders(home.path())}));

    QMenu* go = nullptr;
    for (auto* top : bar->actions())
        if (top->text() == "Go")
            go = top->menu();
    ASSERT_TRUE(go);
    // Each line is title, shortcut, the value the command reads and the state, indented by two
    // spaces for each submenu level. There is no window here to answer the commands, so the
    // command items are off even where their folder exists; only the two submenus are on.
    const QStringList lines = dumpMenu(go).split('\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        "Quick Open… | Ctrl+Shift+P |  | off",
        "-",
        "Back | Ctrl+[ |  | off",
        "Forward | Ctrl+] |  | off",
        "Enclosing Folder | Ctrl+Up |  | off",
        "-",
        "Home | Ctrl+Shift+H | " + home.path() + " | off",
        "Desktop | Ctrl+Shift+D | " + home.filePath("Desktop") + " | off",
        "Documents | Ctrl+Shift+O | " + home.filePath("Documents") + " | off",
        "-",
        "Recent Folders |  |  | on",
        "  No Recent Folders |  |  | off",
        "Servers |  |  | on",
        "  No Saved Servers |  |  | off",
        "-",
        "Go to Folder… | Ctrl+Shift+G |  | off",
        "Connect to Server… | Ctrl+K |  | off",
    };
    EXPECT_EQ(lines, expected);
}

// The menu bar of a main window whose panes show local folders, as the command chain validates it: titles,
// shortcuts, what the commands read (a path, a raw value, a tag) and whether each is enabled. Commands that
// nothing in the program performs are present and disabled. A line tagged with a feature area
// ("{GitCommands}") is one of its items, there only where the area is built.
const char* const expectedMenuBar = R"tree(
Pallesk
  About Pallesk |  |  | on
  Check for Updates… |  |  | on
  -
  Settings… | Ctrl+, |  | on
  Install Command Line Tool… |  |  | off
  -
  Show All |  |  | off
  -
  Quit Pallesk | Ctrl+Q |  | on
File
  New Window | Ctrl+N |  | on
  New Tab | Ctrl+T |  | on
  New Folder | Ctrl+Shift+N |  | on
  New File | Ctrl+Alt+N |  | on
  New from Template |  |  | off
  -
  Open | Ctrl+Down |  | off
  Open in New Tab |  |  | off
  Open With |  |  | on
    Select Files on This Computer |  |  | off
  -
  Get Info | Ctrl+I |  | on
  Preview | Ctrl+Y |  | off
  Add to Sidebar | Meta+Ctrl+T |  | on
  Share… |  |  | off
  Show in Files |  |  | on
  Open in Terminal |  |  | on
  Open in Browser |  |  | off
  -
  Upload… |  |  | off
  Request Files… |  |  | off
  Download To… |  |  | off
  -
  Move to Trash | Ctrl+Backspace |  | off
  Eject | Ctrl+E |  | off
  -
  Close Window | Ctrl+W |  | on
  Close Other Tabs | Ctrl+Alt+W |  | off
  Close Tabs to the Right |  |  | off
Edit
  Undo | Ctrl+Z |  | off
  Redo | Ctrl+Shift+Z |  | off
  -
  Cut | Ctrl+X |  | off
  Copy | Ctrl+C |  | off
  Paste | Ctrl+V |  | off
  Move Items Here | Ctrl+Alt+V |  | off
  Copy Path |  |  | on
    Copy Path | Ctrl+Alt+C |  | on
    Name |  |  | on
    URL |  |  | off
    Web URL |  |  | off
    Download Link |  |  | on
      For 1 Hour |  | 3600 | off
      For 1 Day |  | 86400 | off
      For 7 Days |  | 604800 | off
  Copy Checksum |  |  | on
    MD5 |  |  | off
    SHA-1 |  | 1 | off
    SHA-256 |  | 2 | off
  -
  Select All | Ctrl+A |  | off
  Deselect All | Ctrl+Alt+A |  | off
  Invert Selection |  |  | off
  Quick Select… | Ctrl+= |  | off
  -
  Find… | Ctrl+Alt+F |  | on
  Filter… | Ctrl+F |  | on
View
  as Icons | Ctrl+1 |  | on
  as List | Ctrl+2 |  | on | checked
  as Columns | Ctrl+3 |  | on
  -
  Show Hidden Files | Ctrl+Shift+. |  | on
  Refresh | Ctrl+R |  | on
  -
  Arrange By |  |  | on
    Name |  | name | on | checked
    Date Modified |  | modifiedAt | on
    Size |  | size | on
    -
    Ascending |  |  | on | checked
    Descending |  |  | on
  Show Single Pane | Ctrl+Alt+1 |  | on
  Swap Panes |  |  | on
  Sync Browsing |  |  | on
  -
  Toggle Sidebar | Meta+Ctrl+S |  | on
  Toggle Inspector | Ctrl+Alt+I |  | on
  Show Space Map | Ctrl+Shift+M |  | on
  Show Transfer Details |  |  | on
  Show Terminal | Meta+` |  | off
  Customize Toolbar… |  |  | on
  -
  Enter Full Screen | Meta+Ctrl+F |  | on
Go
  Quick Open… | Ctrl+Shift+P |  | on
  -
  Back | Ctrl+[ |  | off
  Forward | Ctrl+] |  | off
  Enclosing Folder | Ctrl+Up |  | on
  -
  Home | Ctrl+Shift+H | $HOME | on
  -
  Recent Folders |  |  | on
    shown |  | $HOME/shown | on
    -
    Clear Menu |  |  | on
  Servers |  |  | on
    No Saved Servers |  |  | off
  -
  Go to Folder… | Ctrl+Shift+G |  | on
  Connect to Server… | Ctrl+K |  | on
Commands
  Rename | F2 |  | off
{BatchRename}  Batch Rename… | Shift+F2 |  | off
{BatchRename}  Change Case |  |  | on
{BatchRename}    lowercase |  | lowercase | off
{BatchRename}    UPPERCASE |  | uppercase | off
{BatchRename}    Title Case |  | titleCase | off
{BatchRename}    Sentence case |  | sentenceCase | off
{BatchRename}    camelCase |  | camelCase | off
{BatchRename}    PascalCase |  | pascalCase | off
{BatchRename}    snake_case |  | snakeCase | off
{BatchRename}    kebab-case |  | kebabCase | off
  Duplicate | Ctrl+D |  | off
  Make Alias | Meta+Ctrl+A |  | off
  Make Symbolic Link |  |  | off
{ArchiveCommands}  Compress |  |  | off
{ArchiveCommands}  Compress As |  |  | on
{ArchiveCommands}    Zip Archive |  | zip | off
{ArchiveCommands}    Gzip Tarball (.tar.gz) |  | tarGzip | off
{ArchiveCommands}    XZ Tarball (.tar.xz) |  | tarXz | off
{ArchiveCommands}    Zstandard Tarball (.tar.zst) |  | tarZstd | off
{ArchiveCommands}    7-Zip Archive (.7z) |  | sevenZip | off
{ArchiveCommands}  Extract Here | Ctrl+Alt+X |  | off
{ArchiveCommands}  Extract to Other Pane |  |  | off
  -
  Copy to Other Pane | F5 |  | off
  Move to Other Pane | F6 |  | off
  -
{AudioCDCommands}  Import CD… |  |  | off
{DockerCommands}  Docker |  |  | on
{DockerCommands}    Start |  |  | off
{DockerCommands}    Stop |  |  | off
{DockerCommands}    Restart |  |  | off
{DockerCommands}    -
{DockerCommands}    Show Logs |  |  | off
{DockerCommands}    Open Shell in Container |  |  | off
{DockerCommands}    -
{DockerCommands}    Clean Up Docker… |  |  | off
{DockerCommands}    Open Docker Desktop |  |  | off
{GitCommands}  Git |  |  | on
{GitCommands}    Commit… |  |  | off
{GitCommands}    Pull |  |  | off
{GitCommands}    Push |  |  | off
{GitCommands}    -
{GitCommands}    Resolve Conflicts… |  |  | off
{GitCommands}    Show Repository Details |  |  | off
Window
  Minimize | Ctrl+M |  | on
  Zoom |  |  | on
  -
  Show Previous Tab | Ctrl+Shift+[ |  | off
  Show Next Tab | Ctrl+Shift+] |  | off
  -
  Select First Tab | Meta+1 |  | on
  Select Second Tab | Meta+2 | 1 | off
  Select Third Tab | Meta+3 | 2 | off
  Select Fourth Tab | Meta+4 | 3 | off
  Select Fifth Tab | Meta+5 | 4 | off
  -
  Move Tab to Other Pane | Ctrl+Alt+Shift+T |  | off
  Duplicate Tab in Other Pane | Ctrl+Alt+T |  | on
  -
  Workspaces |  |  | off
  -
  Show Transfers | Ctrl+Alt+P |  | on
  Transfer History |  |  | on
  -
  Bring All to Front |  |  | off
Help
  Send Feedback… |  |  | on
  Pallesk Website |  |  | on
)tree";

// The tree's lines, those of the feature areas not built left out and the others' tags taken off.
QStringList linesOfThisBuild(const char* tree)
{
    // Matches a tag only at the very start of a line and captures the name between the braces.
    static const QRegularExpression tag(QStringLiteral("^\\{(\\w+)\\}"));
    QStringList lines;
    // The text begins with a line break after its opening bracket; skipping empty parts drops that
    // blank line. Each line is a copy, so it can be cut below.
    for (QString line : QString::fromUtf8(tree).split(u'\n', Qt::SkipEmptyParts)) {
        if (const auto feature = tag.match(line); feature.hasMatch()) {
            if (!Testing::isFeatureBuilt(feature.captured(1)))
                continue;
            // Removes the braces along with the name and leaves the indent after them:
            // "{GitCommands}    Push" becomes "    Push", at the same depth as an untagged line.
            line.remove(0, feature.capturedLength());
        }
        lines << line;
    }
    return lines;
}

TEST(MainMenuWindowTest, MenuTreeOfAWindowWithLocalPanes)
{
    // Both sides show one folder of this computer (the one recent folder), and the home folder has none of
    // the standard folders.
    Testing::TemporaryFolder home;
    const auto shown = home.makeFolder("shown");
    PaneLocation location;
    location.path = shown;
    // The tabs are saved before the window is made, so that it can open with them: one tab on each
    // side, the first one selected, both showing the same folder.
    saveTabsState(PaneTabsState{{location}, 0}, PaneSide::left);
    saveTabsState(PaneTabsState{{location}, 0}, PaneSide::right);
    // Emptied before the panes open, so that the folder they show is the only one in Recent
    // Folders.
    clearRecentFolders();
    AppDelegate application;
    auto* window = new MainWindowController;
    // The features' items are in the bar; the panes were made before their command sets were registered,
    // so nothing answers those items and they show disabled.
    const Testing::PresentFeaturesScope features;
    // The window's bar is replaced by one built for the temporary home; otherwise the Go menu
    // would list whichever standard folders the user running the tests has.
    window->setMenuBar(buildMainMenu(MainMenuSubmenus{nullptr, nullptr, folders(home.path())}, window));
    window->show();
    window->activateWindow();
    Testing::settle();
    auto* dualPane = window->browserViewController()->dualPaneViewController();
    // Folders load asynchronously. A dump taken earlier could catch items in the state they have
    // during loading, so both selected panes must be done, within ten seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !dualPane->leftTabs()->selectedPane()->controller().isLoading() &&
                   !dualPane->rightTabs()->selectedPane()->controller().isLoading();
        },
        10'000));
    Testing::settle();

    // The temporary folder has a different path on each run, so it is swapped for the fixed word
    // used in the tree: the shown folder reads "$HOME/shown".
    const auto actual = dumpMenuBar(window->menuBar()).replace(home.path(), QStringLiteral("$HOME"));
    // Must come after the dump, which needs the one recent folder, and leaves the store empty for
    // the tests that follow.
    clearRecentFolders();
    // Compared as lists of lines, so blank lines don't count, but the order, the indent and every
    // field do.
    EXPECT_EQ(actual.split(u'\n', Qt::SkipEmptyParts), linesOfThisBuild(expectedMenuBar));

    // The window is closed, and the events that causes are handled, while the application object,
    // the features and the home folder still exist; they are destroyed when the test returns.
    window->close();
    Testing::settle();
}
