#pragma once

#include "Defaults.h"
#include "Workspace.h"

#include <QList>
#include <QObject>

#include <optional>

namespace Pallesk {

// The saved workspaces, in the order the user created them, kept under "Workspaces" (one record per
// workspace; an unreadable record is skipped). Main thread only; loaded once, written after every change.
class WorkspaceStore : public QObject {
    Q_OBJECT
public:
    static WorkspaceStore& shared();

    explicit WorkspaceStore(Defaults& defaults, QObject* parent = nullptr);

    [[nodiscard]] const QList<Workspace>& workspaces() const { return m_workspaces; }
    // The first workspace whose name matches without regard to letter case.
    [[nodiscard]] std::optional<Workspace> workspace(const QString& name) const;
    [[nodiscard]] std::optional<Workspace> workspace(const QUuid& id) const;
    // Replaces the first workspace of the same name in place (keeping its id and position, taking the new
    // name's letter case and tabs), or appends the new one; then persists.
    void save(const Workspace& workspace);
    // Removes every workspace with that id and persists, also when none was removed.
    void remove(const QUuid& id);

private:
    void load();
    void persist();

    Defaults& m_defaults;
    QList<Workspace> m_workspaces;
};

} // namespace Pallesk
