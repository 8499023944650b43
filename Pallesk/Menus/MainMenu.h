#pragma once

#include "StandardLocation.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace Pallesk {

// What the menu bar takes from other parts of the program: submenus they own and fill themselves each time
// they open, hung in place unchanged (a submenu that no part gives stays empty and disabled),
// and the standard folders of the Go menu.
struct MainMenuSubmenus {
    QMenu* newFromTemplate = nullptr;
    QMenu* workspaces = nullptr;
    StandardLocation::Folders standardFolders = StandardLocation::Folders::standard();
};

// The menu bar of a main window: every command of the program with its default shortcut. Nearly every item
// sends its command to the focused responders, which validate it (enable it, set its check mark and, for a
// few items, its title). Check for Updates goes to the update checker itself, so it works in any window.
[[nodiscard]] QMenuBar* buildMainMenu(const MainMenuSubmenus& submenus = {}, QWidget* parent = nullptr);

// A new "Arrange By" menu (the View menu's and the toolbar's): Name, Date Modified, Size, Ascending and
// Descending, handled by the active pane.
[[nodiscard]] QMenu* ArrangeByMenu(QWidget* parent = nullptr);
// New "Change Case", "Compress As" (the formats) and "Git" menus, filled from the command sets
// (MainMenuItems); the menu bar leaves out one that no set gives items.
[[nodiscard]] QMenu* makeChangeCaseMenu(QWidget* parent = nullptr);
[[nodiscard]] QMenu* makeCompressMenu(QWidget* parent = nullptr);
[[nodiscard]] QMenu* makeGitMenu(QWidget* parent = nullptr);
// The "Copy Download Link" menu with no target pane: its items go to the focused responders.
[[nodiscard]] QMenu* makeDownloadLinkMenu(QWidget* parent = nullptr);

} // namespace Pallesk
