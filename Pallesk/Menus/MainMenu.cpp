/*
 * Builds the main window's menu bar, along with a few menus that other parts can ask for
 * separately. buildMainMenu creates the top menus from left to right and passes each to a fill
 * function, which adds items in display order through a short-lived MenuFiller. Most items hold
 * just a command identifier, and the CommandRouter attached to the menu connects them with
 * whatever handles the command. Submenus are handed in by their owners, made by the factories
 * here, or filled from the command sets in MainMenuItems. Ownership differs between these kinds,
 * so each has its own method in MenuFiller.
 */
#include "MainMenu.h"

#include "AppUpdater.h"
#include "ApplicationCommands.h"
#include "CommandRouter.h"
#include "FileChecksums.h"
#include "GoMenuController.h"
#include "KeyMapping.h"
#include "LinkLifetimes.h"
#include "MainMenuItems.h"
#include "MenuCommand.h"
#include "OpenWithMenuController.h"
#include "PaneCommands.h"
#include "PlatformWords.h"
#include "QuickOpenSources.h"
#include "ShortcutStore.h"
#include "StandardCommands.h"
#include "StandardLocation.h"
#include "TransfersViewController.h"
#include "WindowCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Pallesk {

namespace {

namespace A = ApplicationCommands;
namespace C = PaneCommands;
namespace W = WindowCommands;

// Modifier masks as the command table writes them.
enum Modifier : unsigned { none = 0, command = 1, option = 2, control = 4, shift = 8 };

// Keys the table names by the platform's function-key characters.
const QString upArrow = QString(QChar(0xF700));
const QString downArrow = QString(QChar(0xF701));
// The function keys follow one another without gaps, so with F2 at 0xF705, F5 lies three further
// on at 0xF708 and F6 at 0xF709.
const QString f2 = QString(QChar(0xF705));
const QString f5 = QString(QChar(0xF708));
const QString f6 = QString(QChar(0xF709));
// Unlike the keys above, this is a plain control character, U+0008 (backspace), not one from the
// 0xF700 range.
const QString deleteKey = QString(QChar(0x0008));

// A key equivalent and mask as a shortcut. An upper-case letter also needs Shift.
QKeySequence shortcut(const QString& equivalent, unsigned mask)
{
    // Each bit of the mask becomes one flag. For example command | option is 1 | 2 = 3, which sets
    // those two flags and leaves control and shift to the tests below.
    KeyMapping::ModifierFlags flags;
    flags.command = mask & command;
    flags.option = mask & option;
    flags.control = mask & control;
    // The size test comes first so that at(0) is not reached for an empty string. "N" with the
    // plain command mask therefore gains Shift while "n" does not. Digits and punctuation have no
    // case, so a shortcut such as Shift with "[" must name shift in its mask.
    flags.shift = (mask & shift) || (equivalent.size() == 1 && equivalent.at(0).isUpper());
    return KeyMapping::sequence(equivalent, flags);
}

// Adds items to one menu in table order.
class MenuFiller {
public:
    // The filler keeps a bare pointer and owns nothing, so the menu must outlive it. The fill
    // functions meet this by making the filler a local variable.
    explicit MenuFiller(QMenu* menu) : m_menu(menu) {}

    // The mask defaults to command, so a key meant to work alone must pass none explicitly.
    // representedObject and tag travel with the command and tell apart items that share one
    // identifier, such as the folders of the Go menu.
    QAction* item(const QString& title, const QString& id, const QString& key = {}, unsigned mask = command,
                  const QVariant& representedObject = {}, int tag = 0)
    {
        auto* action = MenuCommand::add(m_menu, title, id, representedObject, tag);
        // Without a key the mask has no effect. That is why calls that only need the later
        // arguments pass {} and command to get past these two.
        if (!key.isEmpty())
            action->setShortcut(shortcut(key, mask));
        return action;
    }

    void separator() { m_menu->addSeparator(); }

    // Hangs a submenu that another part owns; without one, an empty disabled submenu of that title.
    QMenu* submenu(const QString& title, QMenu* owned)
    {
        if (owned) {
            // Its items come and go, so none of them gets a shortcut of the user's.
            owned->setProperty(ShortcutStore::fillsItselfProperty, true);
            // QMenu::addMenu takes no ownership of a menu it is given, so the part that made it
            // must keep it alive for as long as this menu lists it.
            m_menu->addMenu(owned);
            return owned;
        }
        // The placeholder keeps the item's position in the menu, and this menu owns it. Disabling
        // its menuAction greys out the entry that would open it.
        auto* placeholder = m_menu->addMenu(title);
        placeholder->menuAction()->setEnabled(false);
        return placeholder;
    }

    // Hangs a submenu made by one of the factories here.
    QMenu* submenu(QMenu* built)
    {
        // The factories may return a menu without a parent, and this call makes the enclosing menu
        // its owner. The window flags are passed again because setParent with a parent alone
        // resets them, and the submenu would lose its popup type and become an ordinary child
        // widget.
        built->setParent(m_menu, built->windowFlags());
        m_menu->addMenu(built);
        return built;
    }

    // Hangs a feature menu (MainMenuItems) that some command set gives items; one without any (its feature
    // not built) is left out.
    void featureSubmenu(QMenu* built)
    {
        // This takes over the menu in both cases: an empty one is deleted at once, so the caller
        // must not use the pointer afterwards.
        if (built->actions().isEmpty())
            delete built;
        else
            submenu(built);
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
    // closeWindow is the connection's context object, so the connection ends when that action is
    // destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, closeWindow, [menu, closeTab, closeWindow] {
        // The titles are compared anew at each opening, so this depends on Close Tab already
        // having its title for the present number of tabs.
        const bool duplicate = closeTab->text() == closeWindow->text();
        const bool listed = menu->actions().contains(closeWindow);
        if (duplicate && listed) {
            // A QAction's shortcut works only while the action is on some widget. The action is
            // added to the window before it leaves the menu, so there is no moment at which it is
            // on neither.
            if (auto* window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr)
                window->addAction(closeWindow);
            // removeAction takes the action out without deleting it, so the same object can be
            // inserted again later.
            menu->removeAction(closeWindow);
        } else if (!duplicate && !listed) {
            // The position is looked up from the menu's present content, since other items may
            // have been added or removed since it was built.
            const auto actions = menu->actions();
            const int index = int(actions.indexOf(closeTab));
            // Close Tab, Close Other Tabs, Close Tabs to the Right, then Close Window.
            QAction* before = index >= 0 && index + 3 < actions.size() ? actions.at(index + 3) : nullptr;
            // A null position makes insertAction append. If Close Tab is at index 25 of 28
            // actions, 25 + 3 is not below 28, so Close Window goes to the end; with a further
            // action at index 28 it would be placed before that one.
            menu->insertAction(before, closeWindow);
        }
    });
}

// The Linux key that deletes at once, after the permanent-deletion question; it has no menu item.
void addKeyConventions(QWidget* window)
{
    // The window is the action's parent and so deletes it. It must also be given the action
    // through addAction below, because being the parent alone does not make the shortcut active.
    auto* deleteImmediately = new QAction(QStringLiteral("Delete Immediately"), window);
    CommandRouter::shared().bind(deleteImmediately, C::deleteImmediately);
    deleteImmediately->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    window->addAction(deleteImmediately);
}

// A menu whose items are validated each time it opens.
QMenu* newMenu(const QString& title, QWidget* parent)
{
    // The parent may be null; the caller then owns the menu until something adopts it, as
    // MenuFiller::submenu does. QMenu shows no tool tips for its items unless asked to.
    auto* menu = new QMenu(title, parent);
    menu->setToolTipsVisible(true);
    CommandRouter::shared().attachMenu(menu);
    return menu;
}

// The counterpart of newMenu for a menu that the bar creates and owns. The router is attached
// while the menu is still empty, before the fill functions run.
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
    m.item(QStringLiteral("About Pallesk"), A::orderFrontStandardAboutPanel);
    // The update checker is the item's own target, so the command works with no window at all.
    auto* updates = menu->addAction(QStringLiteral("Check for Updates…"));
    // This item is added directly rather than through MenuFiller::item, so it has no command
    // identifier. The action is also the context of both connections, which therefore end with it.
    QObject::connect(updates, &QAction::triggered, updates, [] { AppUpdater::shared().checkForUpdates(); });
    // The enabled state is asked for at each opening, since the answer can change while the
    // program runs.
    QObject::connect(menu, &QMenu::aboutToShow, updates,
                     [updates] { updates->setEnabled(AppUpdater::shared().canCheckForUpdates()); });
    m.separator();
    m.item(QStringLiteral("Settings…"), A::showSettings, QStringLiteral(","));
    m.item(QStringLiteral("Install Command Line Tool…"), A::installCommandLineTool);
    m.separator();
    m.item(QStringLiteral("Show All"), A::unhideAllApplications);
    m.separator();
    m.item(QStringLiteral("Quit Pallesk"), A::terminate, QStringLiteral("q"));
}

void fillFileMenu(QMenu* menu, const MainMenuSubmenus& submenus)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("New Window"), A::newWindow, QStringLiteral("n"));
    m.item(QStringLiteral("New Tab"), W::newTab, QStringLiteral("t"));
    // Three commands share the letter N: "n" is New Window, the capital adds Shift for New Folder,
    // and New File adds Option.
    m.item(QStringLiteral("New Folder"), C::newFolder, QStringLiteral("N"));
    m.item(QStringLiteral("New File"), C::newFile, QStringLiteral("n"), command | option);
    m.submenu(QStringLiteral("New from Template"), submenus.newFromTemplate);
    m.separator();
    m.item(QStringLiteral("Open"), C::openSelection, downArrow);
    m.item(QStringLiteral("Open in New Tab"), C::openInNewTab);
    m.submenu(QStringLiteral("Open With"), OpenWithMenuController::shared().menu());
    m.separator();
    m.item(QStringLiteral("Get Info"), C::getInfo, QStringLiteral("i"));
    m.item(PlatformWords::preview(), C::toggleQuickLook, QStringLiteral("y"));
    m.item(QStringLiteral("Add to Sidebar"), C::addToSidebar, QStringLiteral("t"), command | control);
    m.item(QStringLiteral("Share…"), C::shareSelection);
    m.item(PlatformWords::showInFileManager(), C::showInFinder);
    m.item(QStringLiteral("Open in %1").arg(PlatformWords::terminal()), C::openInTerminal);
    m.item(QStringLiteral("Open in Browser"), C::openInBrowser);
    m.separator();
    m.item(QStringLiteral("Upload…"), C::upload);
    m.item(QStringLiteral("Request Files…"), C::requestFiles);
    // The command sets add their items at this point of the menu, so the place of this call
    // between Request Files and Download To decides where they appear.
    MainMenuItems::fill(menu, MainMenuItems::of(MainMenus::fileServer));
    m.item(QStringLiteral("Download To…"), C::downloadSelection);
    m.separator();
    auto* trash = m.item(QStringLiteral("Move to %1").arg(PlatformWords::trash()), C::moveToTrash, deleteKey);
    // setShortcuts replaces the whole list, so the mapped shortcut is read back and put first. The
    // first entry is the one the menu displays; the plain Delete key works beside it.
    trash->setShortcuts({trash->shortcut(), QKeySequence(Qt::Key_Delete)});
    m.item(QStringLiteral("Eject"), C::ejectVolume, QStringLiteral("e"));
    m.separator();
    // showOneCloseWindowItem counts three places on from Close Tab to find where Close Window
    // belongs. Adding, removing or moving an item among these four means changing that offset too.
    auto* closeTab = m.item(QStringLiteral("Close Tab"), W::closeTab, QStringLiteral("w"));
    m.item(QStringLiteral("Close Other Tabs"), W::closeOtherTabs, QStringLiteral("w"), command | option);
    m.item(QStringLiteral("Close Tabs to the Right"), W::closeTabsToTheRight);
    auto* closeWindow = m.item(QStringLiteral("Close Window"), W::performClose, QStringLiteral("W"));
    showOneCloseWindowItem(menu, closeTab, closeWindow);
}

QMenu* makeCopyPathMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Path"), parent);
    MenuFiller m(menu);
    m.item(QStringLiteral("Path"), C::copyPath, QStringLiteral("c"), command | option);
    m.item(QStringLiteral("Name"), C::copyName);
    m.item(QStringLiteral("URL"), C::copyURL);
    m.item(QStringLiteral("Web URL"), C::copyWebURL);
    auto* downloadLink = m.submenu(makeDownloadLinkMenu());
    // The factory's title, "Copy Download Link", would repeat the word Copy inside the Copy Path
    // menu, so the entry is renamed here. Other users of the factory keep the longer title.
    downloadLink->menuAction()->setText(QStringLiteral("Download Link"));
    return menu;
}

QMenu* makeChecksumMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Checksum"), parent);
    MenuFiller m(menu);
    const auto& algorithms = FileChecksum::allCases();
    // The items share one command and differ in their tag, the algorithm's position in
    // FileChecksum::allCases(): the third one listed gets tag 2. The handler must count in the
    // same order.
    for (int index = 0; index < algorithms.size(); ++index)
        m.item(FileChecksum::title(algorithms.at(index)), C::copyChecksum, {}, command, {}, index);
    return menu;
}

void fillEditMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Undo"), StandardCommands::undo, QStringLiteral("z"));
    m.item(QStringLiteral("Redo"), StandardCommands::redo, QStringLiteral("Z"));
    m.separator();
    m.item(QStringLiteral("Cut"), StandardCommands::cut, QStringLiteral("x"));
    m.item(QStringLiteral("Copy"), C::copy, QStringLiteral("c"));
    m.item(QStringLiteral("Paste"), C::paste, QStringLiteral("v"));
    m.item(QStringLiteral("Move Items Here"), C::moveItemsHere, QStringLiteral("v"), command | option);
    // Both factories are called without a parent, and submenu makes the Edit menu the owner of
    // what they return.
    m.submenu(makeCopyPathMenu(nullptr));
    m.submenu(makeChecksumMenu(nullptr));
    m.separator();
    m.item(QStringLiteral("Select All"), C::selectAll, QStringLiteral("a"));
    m.item(QStringLiteral("Deselect All"), C::deselectAllItems, QStringLiteral("a"), command | option);
    m.item(QStringLiteral("Invert Selection"), C::invertSelection);
    m.item(QStringLiteral("Quick Select…"), C::showQuickSelect, QStringLiteral("="));
    m.separator();
    m.item(QStringLiteral("Find…"), C::showSearch, QStringLiteral("f"), command | option);
    m.item(QStringLiteral("Filter…"), C::showFilter, QStringLiteral("f"));
}

void fillViewMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("as Icons"), C::showAsIcons, QStringLiteral("1"));
    m.item(QStringLiteral("as List"), C::showAsList, QStringLiteral("2"));
    m.item(QStringLiteral("as Columns"), C::showAsColumns, QStringLiteral("3"));
    m.separator();
    // A full stop has no upper case, so Shift has to be given in the mask here.
    m.item(QStringLiteral("Show Hidden Files"), C::toggleHiddenFiles, QStringLiteral("."), command | shift);
    m.item(QStringLiteral("Refresh"), C::reload, QStringLiteral("r"));
    m.separator();
    m.submenu(ArrangeByMenu());
    // The digit 1 serves three commands, kept apart by modifiers: command alone shows icons,
    // command with option shows a single pane, and control alone selects the first tab in the
    // Window menu.
    m.item(QStringLiteral("Show Single Pane"), W::toggleSinglePane, QStringLiteral("1"), command | option);
    m.item(QStringLiteral("Swap Panes"), W::swapPanes);
    m.item(QStringLiteral("Sync Browsing"), W::toggleSyncBrowsing);
    m.separator();
    m.item(QStringLiteral("Toggle Sidebar"), W::toggleSidebar, QStringLiteral("s"), command | control);
    m.item(QStringLiteral("Toggle Inspector"), W::toggleInspector, QStringLiteral("i"), command | option);
    m.item(QStringLiteral("Show Space Map"), W::toggleSpaceMap, QStringLiteral("M"));
    m.item(QStringLiteral("Show Transfer Details"), W::toggleTransferDetails);
    m.item(QStringLiteral("Show %1").arg(PlatformWords::terminal()), W::toggleTerminal, QStringLiteral("`"),
           control);
    m.item(QStringLiteral("Customize Toolbar…"), W::runToolbarCustomizationPalette);
    m.separator();
    m.item(QStringLiteral("Enter Full Screen"), W::toggleFullScreen, QStringLiteral("f"), command | control);
}

void fillGoMenu(QMenu* menu, const StandardLocation::Folders& folders)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Quick Open…"), W::showQuickOpen, QStringLiteral("P"));
    m.separator();
    // The three actions are kept so that more shortcuts can be added below, once item has set the
    // mapped ones.
    auto* back = m.item(QStringLiteral("Back"), C::goBack, QStringLiteral("["));
    auto* forward = m.item(QStringLiteral("Forward"), C::goForward, QStringLiteral("]"));
    auto* enclosing = m.item(QStringLiteral("Enclosing Folder"), C::goToEnclosingFolder, upArrow);
    // The keys of this desktop's file managers, beside the mapped ones.
    back->setShortcuts(
        {back->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)});
    forward->setShortcuts({forward->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right)});
    enclosing->setShortcuts({enclosing->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up)});
    m.separator();
    // The folder's path is the represented object that goToLocation receives. A location with
    // option but no shift gets the mask 1 | 2 | 0 = 3, and one with both gets 1 | 2 | 8 = 11.
    for (const auto& location : StandardLocation::goMenuLocations(folders)) {
        m.item(location.title, C::goToLocation, location.keyEquivalent,
               command | (location.option ? option : none) | (location.shift ? shift : none), location.path);
    }
    m.separator();
    auto& go = GoMenuController::shared();
    // The titles given here apply only to a placeholder; a menu that the controller supplies keeps
    // its own title.
    m.submenu(QStringLiteral("Recent Folders"), go.recentFoldersMenu());
    m.submenu(QStringLiteral("Servers"), go.serversMenu());
    // Quick open offers the recent folders and the servers as items of their own.
    QuickOpenSources::installSkippedMenus([] {
        // The controller is fetched when the function is called and nothing is captured, so the
        // function does not depend on this menu bar still existing.
        auto& controller = GoMenuController::shared();
        return QList<QMenu*>{controller.recentFoldersMenu(), controller.serversMenu()};
    });
    m.separator();
    m.item(QStringLiteral("Go to Folder…"), C::showGoToFolder, QStringLiteral("G"));
    m.item(QStringLiteral("Connect to Server…"), W::connectToServer, QStringLiteral("k"));
}

void fillCommandsMenu(QMenu* menu)
{
    MenuFiller m(menu);
    // The function keys in this menu work without a modifier, so none replaces the default mask.
    m.item(QStringLiteral("Rename"), C::renameSelection, f2, none);
    MainMenuItems::fill(menu, MainMenuItems::of(MainMenus::rename));
    // fill puts a set's items directly into this menu, while featureSubmenu nests them under a
    // title and drops that title if there are no items.
    m.featureSubmenu(makeChangeCaseMenu());
    m.item(QStringLiteral("Duplicate"), C::duplicate, QStringLiteral("d"));
    m.item(QStringLiteral("Make Alias"), C::makeAlias, QStringLiteral("a"), command | control);
    m.item(QStringLiteral("Make Symbolic Link"), C::makeSymbolicLink);
    MainMenuItems::fill(menu, MainMenuItems::of(MainMenus::compress));
    m.featureSubmenu(makeCompressMenu());
    MainMenuItems::fill(menu, MainMenuItems::of(MainMenus::archives));
    m.separator();
    m.item(QStringLiteral("Copy to Other Pane"), C::copyToOtherPane, f5, none);
    m.item(QStringLiteral("Move to Other Pane"), C::moveToOtherPane, f6, none);
    m.separator();
    // These three groups may all be empty. QMenu by default hides a separator at the end of a
    // menu, so the one above then does not show.
    MainMenuItems::fill(menu, MainMenuItems::of(MainMenus::audioCD));
    m.featureSubmenu(MainMenuItems::makeMenu(QStringLiteral("Docker"), MainMenus::docker));
    m.featureSubmenu(makeGitMenu());
}

void fillWindowMenu(QMenu* menu, const MainMenuSubmenus& submenus)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Minimize"), W::performMiniaturize, QStringLiteral("m"));
    m.item(QStringLiteral("Zoom"), W::performZoom);
    m.separator();
    m.item(QStringLiteral("Show Previous Tab"), C::selectPreviousTab, QStringLiteral("["), command | shift);
    m.item(QStringLiteral("Show Next Tab"), C::selectNextTab, QStringLiteral("]"), command | shift);
    m.separator();
    const char* ordinals[] = {"First", "Second", "Third", "Fourth", "Fifth"};
    // The visible number counts from one and the tag from zero: index 0 gives "Select First Tab",
    // Control with "1" and tag 0. The bound must match the length of ordinals.
    for (int index = 0; index < 5; ++index) {
        m.item(QStringLiteral("Select %1 Tab").arg(QLatin1String(ordinals[index])), W::selectTabByNumber,
               QString::number(index + 1), control, {}, index);
    }
    m.separator();
    // The capital already brings Shift, so naming it in the mask changes nothing. Option separates
    // this from New Tab and its command-only "t".
    m.item(QStringLiteral("Move Tab to Other Pane"), W::moveTabToOtherPane, QStringLiteral("T"),
           command | option | shift);
    m.item(QStringLiteral("Duplicate Tab in Other Pane"), W::duplicateTabInOtherPane, QStringLiteral("t"),
           command | option);
    m.separator();
    m.submenu(QStringLiteral("Workspaces"), submenus.workspaces);
    m.separator();
    m.item(QStringLiteral("Show Transfers"), W::showTransfers, QStringLiteral("p"), command | option);
    m.item(QStringLiteral("Transfer History"), TransfersViewController::showTransferHistoryCommand);
    m.separator();
    m.item(QStringLiteral("Bring All to Front"), A::arrangeInFront);
}

void fillHelpMenu(QMenu* menu)
{
    MenuFiller m(menu);
    m.item(QStringLiteral("Send Feedback…"), A::showFeedback);
    m.item(QStringLiteral("Pallesk Website"), A::openWebsite);
}

} // namespace

// A bar made without a parent belongs to the caller. The calls below run in the order in which the
// titles appear on the bar.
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
    // The extra shortcut needs a widget to live on, so a bar built without a parent goes without
    // it.
    if (parent)
        addKeyConventions(parent);
    return bar;
}

QMenu* ArrangeByMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Arrange By"), parent);
    MenuFiller m(menu);
    // The three criteria share one command and are told apart by the represented string, which
    // must stay the spelling the handler expects. The direction is set by two separate commands
    // below.
    m.item(QStringLiteral("Name"), C::arrangeBy, {}, command, QStringLiteral("name"));
    m.item(QStringLiteral("Date Modified"), C::arrangeBy, {}, command, QStringLiteral("modifiedAt"));
    m.item(QStringLiteral("Size"), C::arrangeBy, {}, command, QStringLiteral("size"));
    m.separator();
    m.item(QStringLiteral("Ascending"), C::sortAscending);
    m.item(QStringLiteral("Descending"), C::sortDescending);
    return menu;
}

// This menu and the two after it can come back without items. The menu bar passes them through
// featureSubmenu, which deletes an empty one.
QMenu* makeChangeCaseMenu(QWidget* parent)
{
    return MainMenuItems::makeMenu(QStringLiteral("Change Case"), MainMenus::changeCase, parent);
}

QMenu* makeCompressMenu(QWidget* parent)
{
    return MainMenuItems::makeMenu(QStringLiteral("Compress As"), MainMenus::compressAs, parent);
}

QMenu* makeGitMenu(QWidget* parent)
{
    return MainMenuItems::makeMenu(QStringLiteral("Git"), MainMenus::git, parent);
}

QMenu* makeDownloadLinkMenu(QWidget* parent)
{
    auto* menu = newMenu(QStringLiteral("Copy Download Link"), parent);
    MenuFiller m(menu);
    // Here the tag is the lifetime itself in seconds, not a position: one hour would arrive as
    // 3600. The cast means a lifetime has to fit in an int.
    for (const auto& lifetime : LinkLifetimes::all())
        m.item(lifetime.title, C::copyDownloadLink, {}, command, {}, int(lifetime.seconds));
    return menu;
}

} // namespace Pallesk
