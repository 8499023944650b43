#pragma once

#include "FileItem.h"
#include "GitFileState.h"
#include "GitStatus.h"
#include "Jobs.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Pallesk {

class PaneController;
struct PaneStatus;

// The Git status of the work tree that holds the pane's shown folder of this computer; none outside a work
// tree, for other providers, and after a refresh during a search. It is read again off the main thread after
// every applied listing and, when the application becomes active, where the pane holds one. Leaving the
// work tree drops the status at once; inside it the old one stays until the new one lands. One read runs at
// a time: a refresh cancels the running read (killing its git) and starts once that one has ended, so a
// burst of refreshes costs one read, and a result is applied only to the folder it was read for and only
// when it differs (then the status line's capsule and the rows follow). Main thread only.
class PaneGitStatus : public QObject {
    Q_OBJECT
public:
    explicit PaneGitStatus(PaneController& pane);

    [[nodiscard]] const std::optional<GitStatus>& status() const { return m_status; }
    // The Git state of a listed item; none without a status.
    [[nodiscard]] std::optional<GitFileState> fileState(const FileItem& item) const;
    void refresh();
    // The application became active: a pane that holds a status reads it again (a commit made elsewhere).
    void applicationDidBecomeActive();
    // A status read is running.
    [[nodiscard]] bool isReading() const { return m_task.has_value(); }
    // Ends the running read for good (the pane is torn down).
    void stop();

    // "main ↑2 ↓1", "no branch"; none without a status.
    [[nodiscard]] std::optional<QString> branchButtonTitle() const;
    // "On branch main, 2 commits to push, 1 commit to pull. Changed files are marked."; none without one.
    [[nodiscard]] std::optional<QString> summary() const;
    // The status line's branch capsule, from the status.
    void addBranch(PaneStatus& status) const;

    // The message of the pull or push this pane runs ("Pulling from origin/main…"): while set, the status
    // line shows it alone (no tooltip, no branch capsule) and the pane's Git commands are disabled.
    [[nodiscard]] const std::optional<QString>& runningCommandMessage() const
    {
        return m_runningCommandMessage;
    }
    void setRunningCommandMessage(std::optional<QString> message);

Q_SIGNALS:
    // The status changed (the rows were rebuilt, unless an inline rename ran).
    void changed();

private:
    void set(std::optional<GitStatus> status);
    void startRead();

    PaneController& m_pane;
    std::optional<GitStatus> m_status;
    std::optional<JobHandle> m_task;
    quint64 m_generation = 0;
    // A refresh came while a read was ending; it starts when that one has.
    bool m_hasPendingRefresh = false;
    std::optional<QString> m_runningCommandMessage;
};

} // namespace Pallesk
