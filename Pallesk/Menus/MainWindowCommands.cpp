/*
 * Carries out the commands that act on a main window itself and passes the rest to its browser
 * view. installWindowMenus hands installMenuBarAndToolbar to the window controller as a callback;
 * that function gives a window its menu bar, then its toolbar, and last the MainWindowCommands
 * object that registers with the command router. From then on isWindowCommand splits the traffic:
 * ids it knows are handled here, others go to the browser. Window, toolbar and browser are held
 * through QPointer, so each may turn null and is checked before use.
 */
#include "MainWindowCommands.h"

#include "ShortcutStore.h"
#include "StandardCommands.h"
#include "TemplateMenuController.h"
#include "WindowCommands.h"
#include "WorkspaceMenuController.h"

#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "FileUndo.h"
#include "MainMenu.h"
#include "MainThread.h"
#include "MainToolbarController.h"
#include "MainWindowController.h"
#include "TransfersViewController.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

namespace Pallesk {

namespace Ids {
namespace {
using StandardCommands::redo;
using StandardCommands::undo;
using WindowCommands::performClose;
using WindowCommands::performMiniaturize;
using WindowCommands::performZoom;
using WindowCommands::runToolbarCustomizationPalette;
using WindowCommands::showTransfers;
using WindowCommands::toggleFullScreen;
} // namespace
} // namespace Ids

// The window becomes the QObject parent and so deletes this object; nobody else has to hold the
// pointer.
MainWindowCommands::MainWindowCommands(QMainWindow* window, MainToolbarController* toolbar,
                                       BrowserSplitViewController* browser)
    : QObject(window), m_window(window), m_toolbar(toolbar), m_browser(browser)
{
    CommandRouter::shared().registerResponder(window, this);
}

// Performing and validating both branch on this list, so a new window command needs its id here as
// well as a branch in performCommand. An id left out is sent to the browser instead.
bool MainWindowCommands::isWindowCommand(const QString& id)
{
    return id == Ids::performMiniaturize || id == Ids::performZoom || id == Ids::performClose ||
           id == Ids::toggleFullScreen || id == Ids::runToolbarCustomizationPalette ||
           id == Ids::showTransfers || id == Ids::undo || id == Ids::redo;
}

bool MainWindowCommands::respondsToCommand(const QString& id) const
{
    // Window ids are claimed even while the toolbar is gone; validateCommand is where such a
    // command is turned down.
    return isWindowCommand(id) || (m_browser && m_browser->respondsToCommand(id));
}

void MainWindowCommands::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const auto& id = command.id;
    if (!isWindowCommand(id)) {
        if (m_browser)
            m_browser->performCommand(command);
        return;
    }
    if (!m_window)
        return;
    // The toolbar ids test m_toolbar in the condition itself, so without a toolbar they match no
    // branch and nothing happens.
    if (id == Ids::performMiniaturize)
        m_window->showMinimized();
    else if (id == Ids::performZoom)
        m_window->isMaximized() ? m_window->showNormal() : m_window->showMaximized();
    else if (id == Ids::performClose)
        m_window->close();
    else if (id == Ids::toggleFullScreen)
        m_window->isFullScreen() ? m_window->showNormal() : m_window->showFullScreen();
    else if (id == Ids::runToolbarCustomizationPalette && m_toolbar)
        m_toolbar->runCustomizationPalette();
    else if (id == Ids::showTransfers && m_toolbar)
        m_toolbar->toggleTransfersPopover();
    else if (id == Ids::undo || id == Ids::redo) {
        // Undo and redo act on the stack kept for this window. QUndoStack ignores a call when it
        // has nothing to undo or redo.
        auto* stack = FileUndo::undoStack(m_window);
        id == Ids::undo ? stack->undo() : stack->redo();
    }
}

bool MainWindowCommands::validateCommand(CommandItem& item)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    const auto& id = item.id;
    if (!isWindowCommand(id))
        return m_browser && m_browser->validateCommand(item);
    if (!m_window)
        return false;
    // Only a menu item is retitled for the window's state; a sender of another kind keeps its
    // title.
    if (id == Ids::toggleFullScreen && item.kind == CommandItem::Kind::menuItem)
        item.title = m_window->isFullScreen() ? QStringLiteral("Exit Full Screen")
                                              : QStringLiteral("Enter Full Screen");
    if (id == Ids::runToolbarCustomizationPalette)
        return m_toolbar && m_toolbar->toolBar();
    if (id == Ids::showTransfers)
        return m_toolbar && m_toolbar->hasTransfersView();
    if (id == Ids::undo || id == Ids::redo) {
        // The window's file undo stack; its entries name their action ("Undo Rename").
        const auto* stack = FileUndo::undoStack(m_window);
        const bool isUndo = id == Ids::undo;
        const QString action = isUndo ? stack->undoText() : stack->redoText();
        if (item.kind == CommandItem::Kind::menuItem) {
            const QString verb = isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo");
            // With the redo text "Move" the title becomes "Redo Move"; with an empty text it is
            // just "Redo".
            item.title = action.isEmpty() ? verb : verb + u' ' + action;
        }
        return isUndo ? stack->canUndo() : stack->canRedo();
    }
    // Minimising, zooming, closing and full screen need nothing beyond an existing window.
    return true;
}

MainToolbarController* installMenuBarAndToolbar(QMainWindow* window, QToolBar* toolBar,
                                                BrowserSplitViewController* browser)
{
    MainMenuSubmenus submenus;
    submenus.newFromTemplate = TemplateMenuController::shared().menu();
    submenus.workspaces = WorkspaceMenuController::shared().menu();
    // The bar has to be set before the next step: QMainWindow::menuBar() would otherwise create an
    // empty one, and the store would register its commands from that.
    window->setMenuBar(buildMainMenu(submenus, window));
    ShortcutStore::shared().apply(window->menuBar());
    auto* toolbar = new MainToolbarController(window);
    toolbar->window = window;
    toolbar->install(toolBar);
    auto* transfers = new TransfersViewController;
    // The callback holds the toolbar controller weakly, so calling it after the controller is gone
    // does nothing.
    const QPointer<MainToolbarController> weakToolbar(toolbar);
    transfers->onShowDetails = [weakToolbar] {
        if (weakToolbar)
            weakToolbar->showTransferDetails();
    };
    toolbar->setTransfersView(transfers);
    toolBar->show();
    // The result is not kept because the window owns it.
    new MainWindowCommands(window, toolbar, browser);
    return toolbar;
}

void installWindowMenus()
{
    MainWindowController::setMenusInstaller(&installMenuBarAndToolbar);
}

} // namespace Pallesk
