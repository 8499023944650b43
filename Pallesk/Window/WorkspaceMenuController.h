#pragma once

#include <QMenu>
#include <QObject>
#include <QUuid>

#include <functional>

namespace Pallesk {

class WorkspaceStore;

// The Window menu's "Workspaces" submenu, filled from the store each time it opens: one item per workspace
// (sending openWorkspace with its id), "Save Workspace…", and "Delete Workspace" with a submenu that asks
// before deleting. Main thread only.
class WorkspaceMenuController : public QObject {
    Q_OBJECT
public:
    static WorkspaceMenuController& shared();

    explicit WorkspaceMenuController(WorkspaceStore& store, QObject* parent = nullptr);
    ~WorkspaceMenuController() override;

    [[nodiscard]] QMenu* menu() const { return m_menu.get(); }
    [[nodiscard]] QMenu* deleteMenu() const { return m_deleteMenu.get(); }

    // Rebuilds the items of one of the two menus.
    void fillMenu(QMenu* menu);
    // Asks, as a sheet on the active window, whether to delete the workspace, and deletes it on "Delete".
    void confirmDelete(const QUuid& id);

private:
    WorkspaceStore& m_store;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QMenu> m_deleteMenu;
};

} // namespace Pallesk
