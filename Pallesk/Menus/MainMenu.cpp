#include "MainMenu.h"

#include "AppUpdater.h"
#include "CommandRouter.h"
#include "FileChecksums.h"
#include "GoMenuController.h"
#include "KeyMapping.h"
#include "LinkLifetimes.h"
#include "MenuCommand.h"
#include "OpenWithMenuController.h"
#include "PlatformWords.h"
#include "StandardLocation.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Pallesk {

namespace {

// Modifier masks as the command table writes them.
enum Modifier : unsigned { none = 0, command = 1, option = 2, control = 4, shift = 8 };

// Keys the table names by the platform's function-key characters.
const QString upArrow = QString(QChar(0xF700));
const QString downArrow = QString(QChar(0xF701));
const QString f2 = QString(QChar(0xF705));
const QString f5 = QString(QChar(0xF708));
const QString f6 = QString(QChar(0xF709));
const QString deleteKey = QString(QChar(0x0008));

// A key equivalent and mask as a shortcut. An upper-case letter also needs Shift.
QKeySequence shortcut(const QString& equivalent, unsigned mask)
{
    KeyMapping::ModifierFlags flags;
    flags.command = mask & command;
    flags.option = mask & option;
    flags.control = mask & control;
    flags.shift = (mask & shift) || (equivalent.size() == 1 && equivalent.at(0).isUpper());
    return KeyMapping::sequence(equivalent, flags);
}

// Adds items to one menu in table order.
class MenuFiller {
public:
    explicit MenuFiller(QMenu* menu) : m_menu(menu) {}

    QAction* item(const QString& title, const QString& id, const QString& key = {}, unsigned mask = command,
                  const QVariant& representedObject = {}, int tag = 0)
    {
        auto* action = MenuCommand::add(m_menu, title, id, representedObject, tag);
        if (!key.isEmpty())
            action->setShortcut(shortcut(key, mask));
        return action;
    }

    void separator() { m_menu->addSeparator(); }

    // Hangs a submenu that another part owns; without one, an empty disabled submenu of that title.
    QMenu* submenu(const QString& title, QMenu* owned)
    {
        if (owned) {
            m_menu->addMenu(owned);
            return owned;
        }
        auto* placeholder = m_menu->addMenu(title);
        placeholder->menuAction()->setEnabled(false);
        return placeholder;
    }

    // Hangs a submenu made by one of the factories here.
    QMenu* submenu(QMenu* built)
    {
        built->setParent(m_menu, built->windowFlags());
        m_menu->addMenu(built);
        return built;
    }

    [[nodiscard]] QMenu* menu() const { return m_menu; }

private:
    QMenu* m_menu;
};

// While the active side has one tab, Close Tab reads "Close Window" (its responder retitles it as the menu
// opens); the menu then lists that command once. The Close Window item leaves the menu but stays an action
// of the window, so its shortcut keeps working.
void showOneCloseWindowItem(QMenu* menu, QAction* closeTab, QAction* closeWindow)
{
    QObject::connect(menu, &QMenu::aboutToShow, closeWindow, [menu, closeTab, closeWindow] {
        const bool duplicate = closeTab->text() == closeWindow->text();
        const bool listed = menu->actions().contains(closeWindow);
        if (duplicate && listed) {
            if (auto* window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr)
                window->addAction(closeWindow);
            menu->removeAction(closeWindow);
        } else if (!duplicate && !listed) {
            const auto actions = menu->actions();
            const int index = int(actions.indexOf(closeTab));
            // Close Tab, Close Other Tabs, Close Tabs to the Right, then Close Window.
            QAction* before = index >= 0 && index + 3 < actions.size() ? actions.at(index + 3) : nullptr;
            menu->insertAction(before, closeWindow);
        }
    });
}

// The Linux key that deletes at once, after the permanent-deletion question; it has no menu item.
void addKeyConventions(QWidget* window)
{
    auto* deleteImmediately = new QAction(QStringLiteral("Delete Immediately"), window);
    CommandRouter::shared().bind(deleteImmediately, QStringLiteral("deleteImmediately"));
    deleteImmediately->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    window->addAction(deleteImmediately);
}

// A menu whose items are validated each time it opens.
QMenu* newMenu(const QString& title, QWidget* parent)
{
    auto* menu = new QMenu(title, parent);
    menu->setToolTipsVisible(true);
    CommandRouter::shared().attachMenu(menu);
    return menu;
}

QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    auto* menu = bar->addMenu(title);
    menu->setToolTipsVisible(true);
    CommandRouter::shared().attachMenu(menu);
    return menu;
}

void fillApplicationMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("About Pallesk"), QStringLiteral("orderFrontStandardAboutPanel"));
    // The update checker is the item's own target, so the command works with no window at all.
    auto* updates = menu->addAction(QStringLiteral("Check for Updates…"));
    QObject::connect(updates, &QAction::triggered, updates, [] { AppUpdater::shared().checkForUpdates(); });
    QObject::connect(menu, &QMenu::aboutToShow, updates,
                     [updates] { updates->setEnabled(AppUpdater::shared().canCheckForUpdates()); });
    m.separator();
    m.item(QStringLiteral("Settings…"), QStringLiteral("showSettings"), QStringLiteral(","));
    m.item(QStringLiteral("Install Command Line Tool…"), QStringLiteral("installCommandLineTool"));
    m.separator();
    m.item(QStringLiteral("Show All"), QStringLiteral("unhideAllApplications"));
    m.separator();
    m.item(QStringLiteral("Quit Pallesk"), QStringLiteral("terminate"), QStringLiteral("q"));
}

void fillFileMenu(QMenu* menu, const MainMenuSubmenus& submenus)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("New Window"), QStringLiteral("newWindow"), QStringLiteral("n"));
    m.item(QStringLiteral("New Tab"), QStringLiteral("newTab"), QStringLiteral("t"));
    m.item(QStringLiteral("New Folder"), QStringLiteral("newFolder"), QStringLiteral("N"));
    m.item(QStringLiteral("New File"), QStringLiteral("newFile"), QStringLiteral("n"), command | option);
    m.submenu(QStringLiteral("New from Template"), submenus.newFromTemplate);
    m.separator();
    m.item(QStringLiteral("Open"), QStringLiteral("openSelection"), downArrow);
    m.item(QStringLiteral("Open in New Tab"), QStringLiteral("openInNewTab"));
    m.submenu(QStringLiteral("Open With"), OpenWithMenuController::shared().menu());
    m.separator();
    m.item(QStringLiteral("Get Info"), QStringLiteral("getInfo"), QStringLiteral("i"));
    m.item(PlatformWords::preview(), QStringLiteral("toggleQuickLook"), QStringLiteral("y"));
    m.item(QStringLiteral("Add to Sidebar"), QStringLiteral("addToSidebar"), QStringLiteral("t"),
           command | control);
    m.item(QStringLiteral("Share…"), QStringLiteral("shareSelection"));
    m.item(PlatformWords::showInFileManager(), QStringLiteral("showInFinder"));
    m.item(QStringLiteral("Open in %1").arg(PlatformWords::terminal()), QStringLiteral("openInTerminal"));
    m.item(QStringLiteral("Open in Browser"), QStringLiteral("openInBrowser"));
    m.separator();
    m.item(QStringLiteral("Upload…"), QStringLiteral("upload"));
    m.item(QStringLiteral("Request Files…"), QStringLiteral("requestFiles"));
    m.item(QStringLiteral("Restore Deleted Files…"), QStringLiteral("restoreDeletedFiles"));
    m.item(QStringLiteral("Download To…"), QStringLiteral("downloadSelection"));
    m.separator();
    auto* trash = m.item(QStringLiteral("Move to %1").arg(PlatformWords::trash()),
                         QStringLiteral("moveToTrash"), deleteKey);
    trash->setShortcuts({trash->shortcut(), QKeySequence(Qt::Key_Delete)});
    m.item(QStringLiteral("Eject"), QStringLiteral("ejectVolume"), QStringLiteral("e"));
    m.separator();
    auto* closeTab = m.item(QStringLiteral("Close Tab"), QStringLiteral("closeTab"), QStringLiteral("w"));
    m.item(QStringLiteral("Close Other Tabs"), QStringLiteral("closeOtherTabs"), QStringLiteral("w"),
           command | option);
    m.item(QStringLiteral("Close Tabs to the Right"), QStringLiteral("closeTabsToTheRight"));
    auto* closeWindow =
        m.item(QStringLiteral("Close Window"), QStringLiteral("performClose"), QStringLiteral("W"));
    showOneCloseWindowItem(menu, closeTab, closeWindow);
}

QMenu* makeCopyPathMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Path"), parent);
    MenuFiller m(menu);
    m.item(QStringLiteral("Path"), QStringLiteral("copyPath"), QStringLiteral("c"), command | option);
    m.item(QStringLiteral("Name"), QStringLiteral("copyName"));
    m.item(QStringLiteral("URL"), QStringLiteral("copyURL"));
    m.item(QStringLiteral("Web URL"), QStringLiteral("copyWebURL"));
    auto* downloadLink = m.submenu(makeDownloadLinkMenu());
    downloadLink->menuAction()->setText(QStringLiteral("Download Link"));
    return menu;
}

QMenu* makeChecksumMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Checksum"), parent);
    MenuFiller m(menu);
    const auto& algorithms = FileChecksum::allCases();
    for (int index = 0; index < algorithms.size(); ++index)
        m.item(FileChecksum::title(algorithms.at(index)), QStringLiteral("copyChecksum"), {}, command, {},
               index);
    return menu;
}

void fillEditMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Undo"), QStringLiteral("undo"), QStringLiteral("z"));
    m.item(QStringLiteral("Redo"), QStringLiteral("redo"), QStringLiteral("Z"));
    m.separator();
    m.item(QStringLiteral("Cut"), QStringLiteral("cut"), QStringLiteral("x"));
    m.item(QStringLiteral("Copy"), QStringLiteral("copy"), QStringLiteral("c"));
    m.item(QStringLiteral("Paste"), QStringLiteral("paste"), QStringLiteral("v"));
    m.item(QStringLiteral("Move Items Here"), QStringLiteral("moveItemsHere"), QStringLiteral("v"),
           command | option);
    m.submenu(makeCopyPathMenu(nullptr));
    m.submenu(makeChecksumMenu(nullptr));
    m.separator();
    m.item(QStringLiteral("Select All"), QStringLiteral("selectAll"), QStringLiteral("a"));
    m.item(QStringLiteral("Deselect All"), QStringLiteral("deselectAllItems"), QStringLiteral("a"),
           command | option);
    m.item(QStringLiteral("Invert Selection"), QStringLiteral("invertSelection"));
    m.item(QStringLiteral("Quick Select…"), QStringLiteral("showQuickSelect"), QStringLiteral("="));
    m.separator();
    m.item(QStringLiteral("Find…"), QStringLiteral("showSearch"), QStringLiteral("f"), command | option);
    m.item(QStringLiteral("Filter…"), QStringLiteral("showFilter"), QStringLiteral("f"));
}

void fillViewMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("as Icons"), QStringLiteral("showAsIcons"), QStringLiteral("1"));
    m.item(QStringLiteral("as List"), QStringLiteral("showAsList"), QStringLiteral("2"));
    m.item(QStringLiteral("as Columns"), QStringLiteral("showAsColumns"), QStringLiteral("3"));
    m.separator();
    m.item(QStringLiteral("Show Hidden Files"), QStringLiteral("toggleHiddenFiles"), QStringLiteral("."),
           command | shift);
    m.item(QStringLiteral("Refresh"), QStringLiteral("reload"), QStringLiteral("r"));
    m.separator();
    m.submenu(ArrangeByMenu());
    m.item(QStringLiteral("Show Single Pane"), QStringLiteral("toggleSinglePane"), QStringLiteral("1"),
           command | option);
    m.item(QStringLiteral("Swap Panes"), QStringLiteral("swapPanes"));
    m.item(QStringLiteral("Sync Browsing"), QStringLiteral("toggleSyncBrowsing"));
    m.separator();
    m.item(QStringLiteral("Toggle Sidebar"), QStringLiteral("toggleSidebar"), QStringLiteral("s"),
           command | control);
    m.item(QStringLiteral("Toggle Inspector"), QStringLiteral("toggleInspector"), QStringLiteral("i"),
           command | option);
    m.item(QStringLiteral("Show Space Map"), QStringLiteral("toggleSpaceMap"), QStringLiteral("M"));
    m.item(QStringLiteral("Show Transfer Details"), QStringLiteral("toggleTransferDetails"));
    m.item(QStringLiteral("Show %1").arg(PlatformWords::terminal()), QStringLiteral("toggleTerminal"),
           QStringLiteral("`"), control);
    m.item(QStringLiteral("Customize Toolbar…"), QStringLiteral("runToolbarCustomizationPalette"));
    m.separator();
    m.item(QStringLiteral("Enter Full Screen"), QStringLiteral("toggleFullScreen"), QStringLiteral("f"),
           command | control);
}

void fillGoMenu(QMenu* menu, const StandardLocation::Folders& folders)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Quick Open…"), QStringLiteral("showQuickOpen"), QStringLiteral("P"));
    m.separator();
    auto* back = m.item(QStringLiteral("Back"), QStringLiteral("goBack"), QStringLiteral("["));
    auto* forward = m.item(QStringLiteral("Forward"), QStringLiteral("goForward"), QStringLiteral("]"));
    auto* enclosing =
        m.item(QStringLiteral("Enclosing Folder"), QStringLiteral("goToEnclosingFolder"), upArrow);
    // The keys of this desktop's file managers, beside the mapped ones.
    back->setShortcuts(
        {back->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)});
    forward->setShortcuts({forward->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right)});
    enclosing->setShortcuts({enclosing->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up)});
    m.separator();
    for (const auto& location : StandardLocation::goMenuLocations(folders)) {
        m.item(location.title, QStringLiteral("goToLocation"), location.keyEquivalent,
               command | (location.option ? option : none) | (location.shift ? shift : none), location.path);
    }
    m.separator();
    auto& go = GoMenuController::shared();
    m.submenu(QStringLiteral("Recent Folders"), go.recentFoldersMenu());
    m.submenu(QStringLiteral("Servers"), go.serversMenu());
    m.separator();
    m.item(QStringLiteral("Go to Folder…"), QStringLiteral("showGoToFolder"), QStringLiteral("G"));
    m.item(QStringLiteral("Connect to Server…"), QStringLiteral("connectToServer"), QStringLiteral("k"));
}

QMenu* makeDockerMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Docker"), parent);
    MenuFiller m(menu);
    m.item(QStringLiteral("Start"), QStringLiteral("startContainers"));
    m.item(QStringLiteral("Stop"), QStringLiteral("stopContainers"));
    m.item(QStringLiteral("Restart"), QStringLiteral("restartContainers"));
    m.separator();
    m.item(QStringLiteral("Show Logs"), QStringLiteral("showContainerLogs"));
    m.item(QStringLiteral("Open Shell in Container"), QStringLiteral("openShellInContainer"));
    m.separator();
    m.item(QStringLiteral("Clean Up Docker…"), QStringLiteral("cleanUpDocker"));
    m.item(QStringLiteral("Open Docker Desktop"), QStringLiteral("openDockerDesktop"));
    return menu;
}

void fillCommandsMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Rename"), QStringLiteral("renameSelection"), f2, none);
    m.item(QStringLiteral("Batch Rename…"), QStringLiteral("batchRename"), f2, shift);
    m.submenu(makeChangeCaseMenu());
    m.item(QStringLiteral("Duplicate"), QStringLiteral("duplicate"), QStringLiteral("d"));
    m.item(QStringLiteral("Make Alias"), QStringLiteral("makeAlias"), QStringLiteral("a"), command | control);
    m.item(QStringLiteral("Make Symbolic Link"), QStringLiteral("makeSymbolicLink"));
    m.item(QStringLiteral("Compress"), QStringLiteral("compress"));
    m.submenu(makeCompressMenu());
    m.item(QStringLiteral("Extract Here"), QStringLiteral("extractHere"), QStringLiteral("x"),
           command | option);
    m.item(QStringLiteral("Extract to Other Pane"), QStringLiteral("extractToOtherPane"));
    m.separator();
    m.item(QStringLiteral("Copy to Other Pane"), QStringLiteral("copyToOtherPane"), f5, none);
    m.item(QStringLiteral("Move to Other Pane"), QStringLiteral("moveToOtherPane"), f6, none);
    m.separator();
    m.item(QStringLiteral("Import CD…"), QStringLiteral("importAudioCD"));
    m.submenu(makeDockerMenu(nullptr));
    m.submenu(makeGitMenu());
}

void fillWindowMenu(QMenu* menu, const MainMenuSubmenus& submenus)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Minimize"), QStringLiteral("performMiniaturize"), QStringLiteral("m"));
    m.item(QStringLiteral("Zoom"), QStringLiteral("performZoom"));
    m.separator();
    m.item(QStringLiteral("Show Previous Tab"), QStringLiteral("selectPreviousTab"), QStringLiteral("["),
           command | shift);
    m.item(QStringLiteral("Show Next Tab"), QStringLiteral("selectNextTab"), QStringLiteral("]"),
           command | shift);
    m.separator();
    const char* ordinals[] = {"First", "Second", "Third", "Fourth", "Fifth"};
    for (int index = 0; index < 5; ++index) {
        m.item(QStringLiteral("Select %1 Tab").arg(QLatin1String(ordinals[index])),
               QStringLiteral("selectTabByNumber"), QString::number(index + 1), control, {}, index);
    }
    m.separator();
    m.item(QStringLiteral("Move Tab to Other Pane"), QStringLiteral("moveTabToOtherPane"),
           QStringLiteral("T"), command | option | shift);
    m.item(QStringLiteral("Duplicate Tab in Other Pane"), QStringLiteral("duplicateTabInOtherPane"),
           QStringLiteral("t"), command | option);
    m.separator();
    m.submenu(QStringLiteral("Workspaces"), submenus.workspaces);
    m.separator();
    m.item(QStringLiteral("Show Transfers"), QStringLiteral("showTransfers"), QStringLiteral("p"),
           command | option);
    m.item(QStringLiteral("Transfer History"), QStringLiteral("showTransferHistory"));
    m.separator();
    m.item(QStringLiteral("Bring All to Front"), QStringLiteral("arrangeInFront"));
}

void fillHelpMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Send Feedback…"), QStringLiteral("showFeedback"));
    m.item(QStringLiteral("Pallesk Website"), QStringLiteral("openWebsite"));
}

} // namespace

QMenuBar* buildMainMenu(const MainMenuSubmenus& submenus, QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    fillApplicationMenu(topMenu(bar, QStringLiteral("Pallesk")));
    fillFileMenu(topMenu(bar, QStringLiteral("File")), submenus);
    fillEditMenu(topMenu(bar, QStringLiteral("Edit")));
    fillViewMenu(topMenu(bar, QStringLiteral("View")));
    fillGoMenu(topMenu(bar, QStringLiteral("Go")), submenus.standardFolders);
    fillCommandsMenu(topMenu(bar, QStringLiteral("Commands")));
    fillWindowMenu(topMenu(bar, QStringLiteral("Window")), submenus);
    fillHelpMenu(topMenu(bar, QStringLiteral("Help")));
    if (parent)
        addKeyConventions(parent);
    return bar;
}

QMenu* ArrangeByMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Arrange By"), parent);
    MenuFiller m(menu);
    m.item(QStringLiteral("Name"), QStringLiteral("arrangeBy"), {}, command, QStringLiteral("name"));
    m.item(QStringLiteral("Date Modified"), QStringLiteral("arrangeBy"), {}, command,
           QStringLiteral("modifiedAt"));
    m.item(QStringLiteral("Size"), QStringLiteral("arrangeBy"), {}, command, QStringLiteral("size"));
    m.separator();
    m.item(QStringLiteral("Ascending"), QStringLiteral("sortAscending"));
    m.item(QStringLiteral("Descending"), QStringLiteral("sortDescending"));
    return menu;
}

QMenu* makeChangeCaseMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Change Case"), parent);
    MenuFiller m(menu);
    const std::pair<const char*, const char*> cases[] = {
        {"lowercase", "lowercase"},        {"UPPERCASE", "uppercase"},  {"Title Case", "titleCase"},
        {"Sentence case", "sentenceCase"}, {"camelCase", "camelCase"},  {"PascalCase", "pascalCase"},
        {"snake_case", "snakeCase"},       {"kebab-case", "kebabCase"},
    };
    for (const auto& [title, rawValue] : cases)
        m.item(QLatin1String(title), QStringLiteral("changeCase"), {}, command, QLatin1String(rawValue));
    return menu;
}

QMenu* makeCompressMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Compress As"), parent);
    MenuFiller m(menu);
    const std::pair<const char*, const char*> formats[] = {
        {"Zip Archive", "zip"},
        {"Gzip Tarball (.tar.gz)", "tarGzip"},
        {"XZ Tarball (.tar.xz)", "tarXz"},
        {"Zstandard Tarball (.tar.zst)", "tarZstd"},
        {"7-Zip Archive (.7z)", "sevenZip"},
    };
    for (const auto& [title, rawValue] : formats)
        m.item(QLatin1String(title), QStringLiteral("compressAs"), {}, command, QLatin1String(rawValue));
    return menu;
}

QMenu* makeGitMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Git"), parent);
    MenuFiller m(menu);
    m.item(QStringLiteral("Commit…"), QStringLiteral("commitGitChanges"));
    m.item(QStringLiteral("Pull"), QStringLiteral("pullGitChanges"));
    m.item(QStringLiteral("Push"), QStringLiteral("pushGitCommits"));
    m.separator();
    m.item(QStringLiteral("Resolve Conflicts…"), QStringLiteral("resolveGitConflicts"));
    m.item(QStringLiteral("Show Repository Details"), QStringLiteral("showGitRepository"));
    return menu;
}

QMenu* makeDownloadLinkMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Download Link"), parent);
    MenuFiller m(menu);
    for (const auto& lifetime : LinkLifetimes::all())
        m.item(lifetime.title, QStringLiteral("copyDownloadLink"), {}, command, {}, int(lifetime.seconds));
    return menu;
}

} // namespace Pallesk
