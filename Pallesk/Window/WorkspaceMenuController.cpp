/*
 * Builds the two workspace menus from the store's current list just before they show, so that
 * changes to the store need no notification. Opening and saving go through the command router,
 * while deleting is connected directly to confirmDelete(), which removes the workspace only after
 * the alert is answered.
 */
#include "WorkspaceMenuController.h"

#include "CommandRouter.h"
#include "Sheets.h"
#include "WindowCommands.h"
#include "WorkspaceStore.h"

#include <QApplication>
#include <QCoreApplication>

namespace Pallesk {

WorkspaceMenuController& WorkspaceMenuController::shared()
{
    // The application object must exist by the first call, since it becomes the controller's
    // parent and thus its owner.
    static auto* controller =
        new WorkspaceMenuController(WorkspaceStore::shared(), QCoreApplication::instance());
    return *controller;
}

WorkspaceMenuController::WorkspaceMenuController(WorkspaceStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_menu(std::make_unique<QMenu>(QStringLiteral("Workspaces"))),
      m_deleteMenu(std::make_unique<QMenu>(QStringLiteral("Delete Workspace")))
{
    // QMenu hides the tooltips of its items by default; without this the tab counts would not
    // show.
    m_menu->setToolTipsVisible(true);
    // Filled before the router validates the items it sends.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { fillMenu(m_menu.get()); });
    connect(m_deleteMenu.get(), &QMenu::aboutToShow, this, [this] { fillMenu(m_deleteMenu.get()); });
    CommandRouter::shared().attachMenu(m_menu.get());
}

WorkspaceMenuController::~WorkspaceMenuController() = default;

void WorkspaceMenuController::fillMenu(QMenu* menu)
{
    // Deletes the items owned by this menu. The entry of the delete submenu belongs to that
    // submenu, so it survives and is added again on each fill.
    menu->clear();
    const auto& workspaces = m_store.workspaces();
    if (menu == m_deleteMenu.get()) {
        for (const auto& workspace : workspaces) {
            // Copied, because the handler runs long after the reference into the store's list has
            // gone.
            const QUuid id = workspace.id;
            auto* item = menu->addAction(workspace.name);
            item->setData(QVariant::fromValue(id));
            connect(item, &QAction::triggered, this, [this, id] { confirmDelete(id); });
        }
        return;
    }
    auto& router = CommandRouter::shared();
    for (const auto& workspace : workspaces) {
        auto* item = router.bind(new QAction(workspace.name, menu), WindowCommands::openWorkspace,
                                 QVariant::fromValue(workspace.id));
        item->setToolTip(workspaceToolTip(workspace));
        menu->addAction(item);
    }
    if (workspaces.isEmpty())
        menu->addAction(QStringLiteral("No Saved Workspaces"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(
        router.bind(new QAction(QStringLiteral("Save Workspace…"), menu), WindowCommands::saveWorkspace));
    auto* deleteItem = menu->addMenu(m_deleteMenu.get());
    deleteItem->setEnabled(!workspaces.isEmpty());
}

void WorkspaceMenuController::confirmDelete(const QUuid& id)
{
    // The workspace may have been removed since the menu was filled; then there is nothing to ask.
    const auto workspace = m_store.workspace(id);
    if (!workspace)
        return;
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Delete the workspace “%1”?").arg(workspace->name);
    alert.informativeText = QStringLiteral("This can’t be undone. The folders in its tabs aren’t affected.");
    alert.buttons = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    alert.style = Sheets::Alert::Style::warning;
    // The answer comes through a callback, by which time the controller may be gone; the guarded
    // pointer is then null.
    const QPointer<WorkspaceMenuController> self(this);
    Sheets::showAlert(QApplication::activeWindow(), alert, [self, id](int button) {
        // Button 0 is "Delete", the first entry of the alert's buttons, so their order and this
        // test belong together.
        if (button == 0 && self)
            self->m_store.remove(id);
    });
}

} // namespace Pallesk
