#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>

class QMenu;
class QWidget;

namespace Pallesk {

// The main menu's places that command sets fill (PaneCommandSets::Registration::mainMenuItems): the
// Commands menu's Git, Docker, Change Case and Compress As submenus and its places between its own items.
// The menus and places are the main menu's; their items come with the sets that answer them, so a feature
// not built leaves its places empty (and the menu bar its submenus out). The item context menu shows the
// Change Case and Compress As submenus with the same items.
namespace MainMenus {
inline const QString git = QStringLiteral("menu.git");
inline const QString docker = QStringLiteral("menu.docker");
inline const QString changeCase = QStringLiteral("menu.changeCase");
inline const QString compressAs = QStringLiteral("menu.compressAs");
// The File menu's items of server panes, after Upload… and Request Files… (Restore Deleted Files…).
inline const QString fileServer = QStringLiteral("menu.fileServer");
// The Commands menu's items after Rename, before Change Case (Batch Rename…).
inline const QString rename = QStringLiteral("menu.rename");
// The Commands menu's items after Make Symbolic Link, before Compress As (Compress).
inline const QString compress = QStringLiteral("menu.compress");
// The Commands menu's Extract items, after Compress As.
inline const QString archives = QStringLiteral("menu.archives");
// The Commands menu's items after Move to Other Pane and a separator, before Docker (Import CD…).
inline const QString audioCD = QStringLiteral("menu.audioCD");
} // namespace MainMenus

// One item of a feature menu: a command (its title, id, represented object and shortcut) or a separator,
// placed in its menu by order.
struct MainMenuItem {
    QString menu;
    int order = 0;
    QString title;
    QString commandID;
    QVariant representedObject;
    QKeySequence shortcut;

    [[nodiscard]] static MainMenuItem separator(const QString& menu, int order);
    [[nodiscard]] bool isSeparator() const { return commandID.isEmpty(); }
};

namespace MainMenuItems {

// The items of a feature menu or place by order, those of the registered command sets.
[[nodiscard]] QList<MainMenuItem> of(const QString& menu);
// Adds the items to the end of menu, each sending its command through the command chain.
void fill(QMenu* menu, const QList<MainMenuItem>& items);
// A new menu of that title holding the feature menu's items, validated each time it opens.
[[nodiscard]] QMenu* makeMenu(const QString& title, const QString& menu, QWidget* parent = nullptr);

} // namespace MainMenuItems

} // namespace Pallesk
