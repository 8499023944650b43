#pragma once

#include "GitCommitView.h"
#include "GitConflictsView.h"
#include "GitProblemReport.h"
#include "GitProblemView.h"
#include "GitRepositoryPopover.h"
#include "GitStatus.h"
#include "PaneCommandSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>

namespace Pallesk {

class PaneCommandHost;
class PaneController;

// The Git commands of a pane in a work tree: Commit… (the commit sheet), Pull (fast-forward only), Push
// (setting the upstream where there is none), Resolve Conflicts… and Show Repository Details. A pull or push
// sets the pane's running message ("Pulling from origin/main…"), which disables all five until it ends; git
// runs off the main thread and is never stopped once it runs. A failed pull or push is explained in a problem
// report with at most one way out (setting changes aside and pulling, resolving the conflicts); one report is
// shown per pane. Registered for every pane with the Git menu's items; a pane without a Git status has none
// of them enabled. Sheets
// and callbacks hold the pane weakly: a result that comes after its sheet or pane went touches nothing.
// Main thread only.
class GitPaneCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit GitPaneCommands(PaneCommandHost& host);

    // Adds the set for every pane made afterwards.
    static void registerCommands();
    static inline const QString registrationName = QStringLiteral("git.pane-commands");

    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void perform(const Command& command) override;
    // A separator and the Git submenu (the main menu's Git items) in the folder and item menus of a pane
    // with a Git status.
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;
    // The branch capsule shows the repository's details (Show Repository Details).
    bool gitBranchButtonClicked() override;

    [[nodiscard]] bool isRunningGitCommand() const;
    [[nodiscard]] bool canCommitGitChanges() const;
    [[nodiscard]] bool canPullGitChanges() const;
    [[nodiscard]] bool canPushGitCommits() const;
    [[nodiscard]] bool hasGitConflicts() const;

    [[nodiscard]] bool canShowGitRepository() const;

    // Reads the repository's details off the main thread, then shows them over the branch capsule when the
    // pane still shows that work tree and the capsule.
    void showGitRepository();
    // Reads the conflict state off the main thread and shows the conflicts sheet (an error instead when it
    // cannot be read).
    void resolveGitConflicts();
    void openConflicts(const QString& repositoryPath);
    void commitGitChanges();
    void pullGitChanges();
    void pushGitCommits();
    // The pull that sets the changes here aside and puts them back; not refused while another command runs
    // (git's own lock refuses a second one, which is reported).
    void pullSettingChangesAside(const GitStatus& status, const QString& upstreamBranch);

    // The changes the commit sheet starts with: those of the pane's selected items (or inside selected
    // folders), else every change.
    [[nodiscard]] QSet<QString> initialCommitSelection(const GitStatus& status) const;

    // Shows a report over the pane, replacing the one shown.
    void presentGitProblem(GitProblemReport report, const QString& repositoryPath);
    // Closes every problem report of the pane; other sheets stay.
    void dismissGitProblems();
    // The report built from a failed command's message, its title and the status.
    [[nodiscard]] GitProblemReport gitProblemReport(const QString& gitMessage, const QString& title,
                                                    const GitStatus& status);

    [[nodiscard]] GitCommitView* commitSheet() const { return m_commitSheet; }
    [[nodiscard]] GitRepositoryPopover* repositoryPopover() const { return m_popover; }
    [[nodiscard]] GitConflictsView* conflictsSheet() const { return m_conflictsSheet; }
    [[nodiscard]] QList<GitProblemView*> problemSheets() const;

private:
    using Operation = std::function<void()>;
    void presentSheet(QWidget* window, QDialog* sheet);
    void runGitCommand(const QString& runningMessage, const QString& failureTitle, Operation operation);
    // After a failed pull or push: the status read again (the earlier one when that gives none), then the
    // report or the error.
    void reportFailure(const std::exception_ptr& error, const QString& title, const GitStatus& earlier);
    void presentCommandError(const std::exception_ptr& error, const QString& title, const GitStatus& status);
    void finishCommit(const std::exception_ptr& pushError, const GitStatus& status);

    PaneCommandHost& m_host;
    // The pane whose Git status the commands read and drive; none for a host without a controller, where
    // the set answers nothing.
    PaneController* m_pane;
    QList<QPointer<GitProblemView>> m_problemSheets;
    QPointer<GitCommitView> m_commitSheet;
    QPointer<GitRepositoryPopover> m_popover;
    QPointer<GitConflictsView> m_conflictsSheet;
};

} // namespace Pallesk
