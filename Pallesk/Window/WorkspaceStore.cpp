/*
 * Keeps the workspaces in memory and passes the whole list to the stored records after each
 * change. The list is read once, in the constructor, and lookups and changes then work on that
 * copy. Names identify a workspace when saving, ids when removing.
 */
#include "WorkspaceStore.h"

#include "StoredRecords.h"

#include <QCoreApplication>

namespace Pallesk {

namespace {
const QString workspacesKey = QStringLiteral("Workspaces");

bool sameName(const QString& a, const QString& b)
{
    // Only letter case is ignored: "Work" and "work" are the same name, "Work " with a trailing
    // space is another.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

WorkspaceStore& WorkspaceStore::shared()
{
    static WorkspaceStore* store = new WorkspaceStore(Defaults::standard(), QCoreApplication::instance());
    return *store;
}

WorkspaceStore::WorkspaceStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    load();
}

std::optional<Workspace> WorkspaceStore::workspace(const QString& name) const
{
    for (const auto& workspace : m_workspaces) {
        // Returns a copy, which stays valid when the list changes later.
        if (sameName(workspace.name, name))
            return workspace;
    }
    return std::nullopt;
}

std::optional<Workspace> WorkspaceStore::workspace(const QUuid& id) const
{
    for (const auto& workspace : m_workspaces) {
        if (workspace.id == id)
            return workspace;
    }
    return std::nullopt;
}

void WorkspaceStore::save(const Workspace& workspace)
{
    // Matching by name means that saving "work" over a stored "Work" replaces it, whatever id the
    // new workspace carries.
    auto existing = std::find_if(m_workspaces.begin(), m_workspaces.end(), [&](const Workspace& stored) {
        return sameName(stored.name, workspace.name);
    });
    // The stored id is kept, so that menu items already bound to it still find the workspace.
    if (existing != m_workspaces.end())
        *existing = Workspace{existing->id, workspace.name, workspace.left, workspace.right};
    else
        m_workspaces.append(workspace);
    persist();
}

void WorkspaceStore::remove(const QUuid& id)
{
    m_workspaces.removeIf([&](const Workspace& workspace) { return workspace.id == id; });
    persist();
}

void WorkspaceStore::load()
{
    m_workspaces = StoredRecords::load<Workspace>(m_defaults, workspacesKey, &Workspace::fromJson);
}

void WorkspaceStore::persist()
{
    StoredRecords::save<Workspace>(m_defaults, workspacesKey, m_workspaces, &Workspace::toJson);
}

} // namespace Pallesk
