/*
 * Fills one shared menu, each time it is about to show, with items taken from a menu that the
 * current command target builds. The target comes from the command router, or from the active
 * window's browser when the router's answer offers no such menu.
 */
#include "OpenWithMenuController.h"

#include "BrowserSplitViewController.h"
#include "CommandRouter.h"
#include "OpenWithMenuSource.h"
#include "PlatformWords.h"

#include <QAction>
#include <QApplication>

namespace Pallesk {

OpenWithMenuController& OpenWithMenuController::shared()
{
    // The first call needs an existing QApplication, which becomes the parent.
    static auto* controller = new OpenWithMenuController(qApp);
    return *controller;
}

OpenWithMenuController::OpenWithMenuController(QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>(QStringLiteral("Open With")))
{
    connect(m_menu.get(), &QMenu::aboutToShow, this, &OpenWithMenuController::menuNeedsUpdate);
}

QString OpenWithMenuController::hintTitle()
{
    return QStringLiteral("Select Files on %1").arg(PlatformWords::thisComputer());
}

void OpenWithMenuController::menuNeedsUpdate()
{
    std::unique_ptr<QMenu> offered;
    Responder* target = CommandRouter::shared().target(openWithApplication);
    // With the focus outside the panes (the toolbar's filter field) the window answers for its active pane.
    auto* window = QApplication::activeWindow();
    auto* browser = window ? window->findChild<BrowserSplitViewController*>() : nullptr;
    if (target && browser && !dynamic_cast<OpenWithMenuSource*>(target))
        target = browser->supplementalTarget(openWithApplication);
    if (auto* source = dynamic_cast<OpenWithMenuSource*>(target))
        offered = source->makeOpenWithMenu();

    // The list is a copy, so removing actions from the offered menu below does not disturb the
    // loop.
    const auto items = offered ? offered->actions() : QList<QAction*>();
    m_menu->clear();
    if (items.isEmpty()) {
        auto* hint = m_menu->addAction(hintTitle());
        hint->setEnabled(false);
        return;
    }
    // Each item leaves the menu it came from, keeping its own action and target.
    for (auto* item : items) {
        offered->removeAction(item);
        // The offered menu is destroyed when this function returns and would delete the actions it
        // still owns, hence the new parent.
        item->setParent(m_menu.get());
        // Passing the flags matters: setParent without them resets the window flags, and the
        // submenu would no longer be a popup.
        if (auto* submenu = item->menu())
            submenu->setParent(m_menu.get(), submenu->windowFlags());
        m_menu->addAction(item);
    }
}

} // namespace Pallesk
