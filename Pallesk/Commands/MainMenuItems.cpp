/*
 * Collects the items that registered command sets offer for a named menu and turns them into
 * actions. of() filters and orders the items, fill() binds each one to the command router, and
 * makeMenu() joins both steps for a new menu.
 */
#include "MainMenuItems.h"

#include "CommandRouter.h"
#include "PaneCommandSet.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace Pallesk {

MainMenuItem MainMenuItem::separator(const QString& menu, int order)
{
    // The command id stays empty, which is what marks an item as a separator.
    MainMenuItem item;
    item.menu = menu;
    item.order = order;
    return item;
}

namespace MainMenuItems {

QList<MainMenuItem> of(const QString& menu)
{
    QList<MainMenuItem> items;
    for (const auto& registration : PaneCommandSets::registered()) {
        for (const auto& item : registration.mainMenuItems) {
            if (item.menu == menu)
                items.append(item);
        }
    }
    // The sort is stable, so items of equal order keep their registration order: A(20), B(10),
    // C(20) becomes B, A, C.
    std::stable_sort(items.begin(), items.end(),
                     [](const MainMenuItem& a, const MainMenuItem& b) { return a.order < b.order; });
    return items;
}

void fill(QMenu* menu, const QList<MainMenuItem>& items)
{
    auto& router = CommandRouter::shared();
    for (const auto& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        auto* action = router.bind(menu->addAction(item.title), item.commandID, item.representedObject);
        if (!item.shortcut.isEmpty())
            action->setShortcut(item.shortcut);
    }
}

QMenu* makeMenu(const QString& title, const QString& menu, QWidget* parent)
{
    auto* made = new QMenu(title, parent);
    made->setToolTipsVisible(true);
    CommandRouter::shared().attachMenu(made);
    fill(made, of(menu));
    return made;
}

} // namespace MainMenuItems

} // namespace Pallesk
