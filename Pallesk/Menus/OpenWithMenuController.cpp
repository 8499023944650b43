#include "OpenWithMenuController.h"

#include "CommandRouter.h"
#include "OpenWithMenuSource.h"
#include "PlatformWords.h"

#include <QAction>
#include <QCoreApplication>

namespace Pallesk {

OpenWithMenuController& OpenWithMenuController::shared()
{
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
    if (auto* source = dynamic_cast<OpenWithMenuSource*>(CommandRouter::shared().target(openWithApplication)))
        offered = source->makeOpenWithMenu();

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
        item->setParent(m_menu.get());
        if (auto* submenu = item->menu())
            submenu->setParent(m_menu.get(), submenu->windowFlags());
        m_menu->addAction(item);
    }
}

} // namespace Pallesk
