/*
 * Offers the Git menu's commands for one pane and runs them. Availability is worked out from the
 * pane's last read Git status and from its running-command message, which also serves as the busy
 * flag. An action copies the status, hands the git work to Jobs::run, and the completion clears
 * the message, refreshes the pane and shows a failure as a problem sheet. Sheets and popovers can
 * outlive this object or be closed at any moment, so their callbacks hold guarded pointers and
 * check them before acting.
 */
#include "GitPaneCommands.h"

#include "DesktopApplications.h"
#include "GitClient.h"
#include "GitCommandError.h"
#include "GitCommands.h"
#include "GitCommitModel.h"
#include "GitCommitView.h"
#include "GitConflictsModel.h"
#include "GitProblemView.h"
#include "Jobs.h"
#include "MainMenuItems.h"
#include "PaneCommandHost.h"
#include "PaneController.h"
#include "PaneGitStatus.h"
#include "Sheets.h"

#include <QTimer>

namespace Pallesk {

namespace C = GitCommands;

namespace {

// The GitCommandError's message, or none for any other error.
std::optional<QString> gitMessageOf(const std::exception_ptr& error)
{
    // An exception_ptr can only be inspected by throwing it again. The pointer must not be null,
    // which rethrow_exception does not allow; finishCommit therefore tests its own before it comes
    // this far.
    try {
        std::rethrow_exception(error);
    } catch (const GitCommandError& gitError) {
        return gitError.message();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

void GitPaneCommands::presentSheet(QWidget* window, QDialog* sheet)
{
    // The pane takes the focus back when the sheet goes, so the menus keep reaching it.
    QPointer<GitPaneCommands> self(this);
    Sheets::beginSheet(window, sheet, [self](int) {
        if (!self)
            return;
        // Guarded separately from self, because the file view may be destroyed between the sheet's
        // end and the timer's turn.
        QPointer<QWidget> view = self->m_host.fileView();
        // After the sheet has gone (its window gives the activation back only then).
        QTimer::singleShot(0, self.data(), [view] {
            if (!view)
                return;
            view->window()->activateWindow();
            view->setFocus(Qt::OtherFocusReason);
        });
    });
}

// The host may have no pane. handles and the other entry points test for that, while the can…
// checks use m_pane directly.
GitPaneCommands::GitPaneCommands(PaneCommandHost& host) : m_host(host), m_pane(host.paneController()) {}

void GitPaneCommands::registerCommands()
{
    // The factory makes one command set for each host that asks for it; nothing here is tied to a
    // particular pane.
    PaneCommandSets::Registration registration{
        registrationName, {}, [](PaneCommandHost& host) { return std::make_unique<GitPaneCommands>(host); }};
    const auto item = [](int order, const QString& title, const QString& id) {
        return MainMenuItem{.menu = MainMenus::git, .order = order, .title = title, .commandID = id};
    };
    // The order numbers place the entries, the separator at 40 falling between Push at 30 and
    // Resolve Conflicts at 50. The gaps leave room for more entries without renumbering.
    registration.mainMenuItems = {
        item(10, QStringLiteral("Commit…"), C::commitGitChanges),
        item(20, QStringLiteral("Pull"), C::pullGitChanges),
        item(30, QStringLiteral("Push"), C::pushGitCommits),
        MainMenuItem::separator(MainMenus::git, 40),
        item(50, QStringLiteral("Resolve Conflicts…"), C::resolveGitConflicts),
        item(60, QStringLiteral("Show Repository Details"), C::showGitRepository),
    };
    PaneCommandSets::add(std::move(registration));
}

// The Git commands of the feature list (PresentFeatures).
void registerGitCommands()
{
    GitPaneCommands::registerCommands();
}

// Without a pane no command is claimed, which keeps isEnabled and perform from being asked about a
// pane that is not there. A new command has to be added here, in isEnabled and in perform.
bool GitPaneCommands::handles(const QString& id) const
{
    return m_pane && (id == C::commitGitChanges || id == C::pullGitChanges || id == C::pushGitCommits ||
                      id == C::showGitRepository || id == C::resolveGitConflicts);
}

bool GitPaneCommands::isEnabled(const QString& id) const
{
    if (id == C::commitGitChanges)
        return canCommitGitChanges();
    if (id == C::pullGitChanges)
        return canPullGitChanges();
    if (id == C::pushGitCommits)
        return canPushGitCommits();
    if (id == C::resolveGitConflicts)
        return hasGitConflicts();
    if (id == C::showGitRepository)
        return canShowGitRepository();
    return false;
}

// Each of these methods checks its own condition again, since the status may have changed after
// the menu item was enabled.
void GitPaneCommands::perform(const Command& command)
{
    if (command.id == C::commitGitChanges)
        commitGitChanges();
    else if (command.id == C::pullGitChanges)
        pullGitChanges();
    else if (command.id == C::pushGitCommits)
        pushGitCommits();
    else if (command.id == C::showGitRepository)
        showGitRepository();
    else if (command.id == C::resolveGitConflicts)
        resolveGitConflicts();
}

QList<ContextMenuEntry> GitPaneCommands::contextMenuEntries() const
{
    // Outside a repository there is no status, and the context menu gets neither the separator nor
    // the submenu. The submenu itself is only made when its callback is called, from the same
    // entries as the main menu.
    if (!m_pane || !m_pane->gitStatus().status())
        return {};
    using E = ContextMenuEntry;
    return {E::separator().inGroup(ContextMenuGroups::git, 0),
            E::submenu(QStringLiteral("Git"), [] {
                return MainMenuItems::makeMenu(QStringLiteral("Git"), MainMenus::git);
            }).inGroup(ContextMenuGroups::git, 10)};
}

// The result says whether the click was taken, not whether details appear: with a pane it is true
// even when showGitRepository finds nothing to show.
bool GitPaneCommands::gitBranchButtonClicked()
{
    if (!m_pane)
        return false;
    showGitRepository();
    return true;
}

// runGitCommand and pullSettingChangesAside set this message before their job and it is cleared
// when the work ends. Forgetting to clear it would leave commit, pull, push and conflict
// resolution disabled.
bool GitPaneCommands::isRunningGitCommand() const
{
    return m_pane->gitStatus().runningCommandMessage().has_value();
}

// Changes alone are not enough: without a current branch, as on a detached HEAD, committing is not
// offered.
bool GitPaneCommands::canCommitGitChanges() const
{
    const auto& status = m_pane->gitStatus().status();
    return !isRunningGitCommand() && status && status->hasChanges() && status->branch;
}

bool GitPaneCommands::canPullGitChanges() const
{
    const auto& status = m_pane->gitStatus().status();
    return !isRunningGitCommand() && status && status->upstreamBranch;
}

// A branch without an upstream can be pushed even with nothing counted as ahead, because the push
// is what publishes it. With an upstream, 0 commits ahead disables the command and 1 enables it.
bool GitPaneCommands::canPushGitCommits() const
{
    const auto& status = m_pane->gitStatus().status();
    return !isRunningGitCommand() && status && status->branch &&
           (!status->upstreamBranch || status->commitsAhead >= 1);
}

bool GitPaneCommands::hasGitConflicts() const
{
    const auto& status = m_pane->gitStatus().status();
    if (isRunningGitCommand() || !status)
        return false;
    return std::any_of(status->changes.begin(), status->changes.end(),
                       [](const GitChange& change) { return change.state == GitFileState::conflicted; });
}

// Asked before the details are read and again after, because the popover needs the branch button
// to attach to and either can go meanwhile.
bool GitPaneCommands::canShowGitRepository() const
{
    const PaneController& pane = *m_pane;
    return pane.gitStatus().status() && pane.status().gitBranchTitle && m_host.window() &&
           m_host.gitBranchButton();
}

// Repository details

void GitPaneCommands::showGitRepository()
{
    if (!canShowGitRepository())
        return;
    // A copy, because the pane may replace its status while the job is running.
    const GitStatus status = *m_pane->gitStatus().status();
    Jobs::run(
        this, [status] { return GitClient::repositoryDetails(status); },
        [this, root = status.repositoryPath](JobResult<GitRepositoryDetails>& details) {
            // Dropped when the pane left the work tree or hid the capsule meanwhile.
            const PaneController& pane = *m_pane;
            QWidget* anchor = m_host.gitBranchButton();
            if (!details.hasValue() || !pane.gitStatus().status() ||
                pane.gitStatus().status()->repositoryPath != root || !canShowGitRepository() || !anchor ||
                !anchor->isVisible())
                return;
            // The three flags are a snapshot for the popover. The actions below check again when
            // clicked, so a flag that has gone stale starts nothing.
            GitRepositoryModel model{*pane.gitStatus().status(), canCommitGitChanges(), canPullGitChanges(),
                                     canPushGitCommits(), details.get()};
            QPointer<GitPaneCommands> self(this);
            GitRepositoryPopover::Actions actions;
            actions.showRepositoryFolder = [self, root] {
                if (self)
                    self->m_pane->navigate(root, NavigationIntent::visit());
            };
            actions.resolveConflicts = [self] {
                if (self && self->hasGitConflicts())
                    self->resolveGitConflicts();
            };
            actions.commit = [self] {
                if (self)
                    self->commitGitChanges();
            };
            actions.pull = [self] {
                if (self)
                    self->pullGitChanges();
            };
            actions.push = [self] {
                if (self)
                    self->pushGitCommits();
            };
            actions.openInTerminal = [self, root] {
                if (self)
                    self->m_host.openInTerminal(root);
            };
            // At most one popover is kept: a second request that finishes later closes the first
            // before taking its place.
            if (m_popover)
                m_popover->close();
            auto* popover = new GitRepositoryPopover(std::move(model), std::move(actions), anchor->window());
            m_popover = popover;
            popover->showAt(anchor);
        });
}

// Pull and push

void GitPaneCommands::pullGitChanges()
{
    if (!canPullGitChanges())
        return;
    // The check above guarantees both the status and its upstream, so neither dereference can meet
    // an empty optional.
    const GitStatus status = *m_pane->gitStatus().status();
    const QString upstream = *status.upstreamBranch;
    const QString repository = status.repositoryPath;
    // With --ff-only git moves the branch forward or refuses; it makes no merge commit. One local
    // commit against two new upstream ones is such a refusal, and it ends in reportFailure under
    // the pull title.
    runGitCommand(QStringLiteral("Pulling from ") + upstream + QStringLiteral("…"),
                  GitProblemTitles::pull(status), [repository] {
                      (void)GitClient::runChecked({"pull", "--ff-only"}, repository,
                                                  QStringLiteral("The changes couldn’t be pulled."));
                  });
}

void GitPaneCommands::pushGitCommits()
{
    if (!canPushGitCommits())
        return;
    const GitStatus status = *m_pane->gitStatus().status();
    runGitCommand(QStringLiteral("Pushing to ") + GitProblemTitles::target(status) + QStringLiteral("…"),
                  GitProblemTitles::push(status), [status] { GitClient::push(status); });
}

// Common course of pull and push. The running message goes up before the job starts, so a second
// command is refused from that moment on.
void GitPaneCommands::runGitCommand(const QString& runningMessage, const QString& failureTitle,
                                    Operation operation)
{
    PaneController& pane = *m_pane;
    if (!pane.gitStatus().status())
        return;
    // Kept for the failure report, in case the repository cannot be read again afterwards.
    const GitStatus status = *pane.gitStatus().status();
    pane.gitStatus().setRunningCommandMessage(runningMessage);
    // git runs to its end whatever happens to the pane; only the pane that is still there hears of it.
    Jobs::run(this, std::move(operation), [this, failureTitle, status](JobResult<void>& result) {
        PaneController& pane = *m_pane;
        if (result.hasValue()) {
            // Cleared before the reload, so that the pane's refresh already finds the commands
            // free.
            pane.gitStatus().setRunningCommandMessage(std::nullopt);
            pane.navigate(pane.currentPath(), NavigationIntent::reload());
            return;
        }
        // The running message stays up here; reportFailure clears it once the status has been read
        // again, so no other command starts in between.
        reportFailure(result.error(), failureTitle, status);
    });
}

// A failed command may still have changed what is known about the repository, as a pull does by
// fetching first. The report is therefore built on a status read after the failure and not on the
// one from before.
void GitPaneCommands::reportFailure(const std::exception_ptr& error, const QString& title,
                                    const GitStatus& earlier)
{
    const QString repository = earlier.repositoryPath;
    Jobs::run(
        this, [repository] { return GitClient::status(repository); },
        [this, error, title, earlier](JobResult<std::optional<GitStatus>>& reread) {
            // Two things can be missing: the read may fail, or succeed without finding a
            // repository. Either way the earlier status is used, so the report always has one.
            const GitStatus status = reread.hasValue() && reread.get() ? *reread.get() : earlier;
            PaneController& pane = *m_pane;
            pane.gitStatus().setRunningCommandMessage(std::nullopt);
            pane.gitStatus().refresh();
            presentCommandError(error, title, status);
        });
}

// Git's own failures become a problem sheet with a matching explanation. Other errors carry no git
// message to interpret and go to the host as they are.
void GitPaneCommands::presentCommandError(const std::exception_ptr& error, const QString& title,
                                          const GitStatus& status)
{
    if (const auto message = gitMessageOf(error))
        presentGitProblem(gitProblemReport(*message, title, status), status.repositoryPath);
    else
        m_host.presentError(error);
}

// Runs as a second attempt from a problem sheet, so it sets and clears the busy message itself
// instead of going through runGitCommand, whose operations return nothing. Here the result
// matters: the list of changes that clashed with what was pulled.
void GitPaneCommands::pullSettingChangesAside(const GitStatus& status, const QString& upstreamBranch)
{
    PaneController& pane = *m_pane;
    pane.gitStatus().setRunningCommandMessage(QStringLiteral("Pulling from ") + upstreamBranch +
                                              QStringLiteral("…"));
    const QString repository = status.repositoryPath;
    Jobs::run(
        this, [repository] { return GitClient::pullSettingChangesAside(repository); },
        [this, status, upstreamBranch](JobResult<QList<GitChange>>& result) {
            PaneController& pane = *m_pane;
            pane.gitStatus().setRunningCommandMessage(std::nullopt);
            if (!result.hasValue()) {
                pane.gitStatus().refresh();
                presentCommandError(result.error(),
                                    QStringLiteral("Nothing was pulled from ") + upstreamBranch, status);
                return;
            }
            // The pull has gone through even when changes clash, so the folder is reloaded before
            // the list is looked at.
            pane.navigate(pane.currentPath(), NavigationIntent::reload());
            const QList<GitChange> conflicted = result.get();
            // An empty list means that the changes set aside came back without a clash, and there
            // is nothing to report.
            if (conflicted.isEmpty())
                return;
            QPointer<GitPaneCommands> self(this);
            presentGitProblem(GitProblemReport::changesClash(conflicted, upstreamBranch,
                                                             [self] {
                                                                 if (!self)
                                                                     return;
                                                                 self->dismissGitProblems();
                                                                 // Decided by the status at the time of the click: if
                                                                 // the conflicts have been resolved elsewhere by
                                                                 // then, the sheet just closes.
                                                                 if (self->hasGitConflicts())
                                                                     self->resolveGitConflicts();
                                                             }),
                              status.repositoryPath);
        });
}

// Problem reports

GitProblemReport GitPaneCommands::gitProblemReport(const QString& gitMessage, const QString& title,
                                                   const GitStatus& status)
{
    QPointer<GitPaneCommands> self(this);
    const QString upstream = status.upstreamBranch.value_or(QString());
    // The callback is the report's way to offer pulling with the changes set aside. It keeps the
    // status and the upstream of the failure, so a later move of the pane does not redirect it to
    // another repository.
    return GitProblemReport::of(gitMessage, title, status, [self, status, upstream] {
        if (!self)
            return;
        self->dismissGitProblems();
        self->pullSettingChangesAside(status, upstream);
    });
}

void GitPaneCommands::presentGitProblem(GitProblemReport report, const QString& repositoryPath)
{
    // A new report replaces the ones still open, so they do not pile up over the window.
    dismissGitProblems();
    QWidget* window = m_host.window();
    // With no window to carry a sheet, only the title is shown, as status text, and the callbacks
    // are not built.
    if (!window) {
        m_host.showStatusText(report.title);
        return;
    }
    QPointer<GitPaneCommands> self(this);
    GitProblemView::Callbacks callbacks;
    callbacks.showFile = [self, repositoryPath](const QString& relativePath) {
        if (!self)
            return;
        // The sheet goes first, so that the revealed file is not shown behind it.
        self->dismissGitProblems();
        self->m_pane->browsing().revealPath(repositoryPath + QLatin1Char('/') + relativePath);
    };
    callbacks.openInTerminal = [self, repositoryPath] {
        if (!self)
            return;
        self->dismissGitProblems();
        self->m_host.openInTerminal(repositoryPath);
    };
    callbacks.dismiss = [self] {
        if (self)
            self->dismissGitProblems();
    };
    auto* view = new GitProblemView(std::move(report), std::move(callbacks));
    // Recorded before it is shown, so that dismissGitProblems can find it from the start.
    m_problemSheets.append(view);
    presentSheet(window, view);
}

void GitPaneCommands::dismissGitProblems()
{
    // The member is emptied before any sheet is ended. done() runs other code, and a nested call
    // then finds an empty list instead of changing the one being walked.
    const auto sheets = std::exchange(m_problemSheets, {});
    for (const auto& sheet : sheets) {
        if (sheet)
            sheet->done(QDialog::Rejected);
    }
}

// Entries stay in the list after a sheet has closed on its own, so those that are gone or hidden
// are left out here.
QList<GitProblemView*> GitPaneCommands::problemSheets() const
{
    QList<GitProblemView*> sheets;
    for (const auto& sheet : m_problemSheets) {
        if (sheet && sheet->isVisible())
            sheets.append(sheet);
    }
    return sheets;
}

// Conflicts

void GitPaneCommands::resolveGitConflicts()
{
    // A true answer implies that the status is there, which makes the dereference on the next line
    // valid.
    if (hasGitConflicts())
        openConflicts(m_pane->gitStatus().status()->repositoryPath);
}

// The conflict state is read anew from the repository; the pane's status only decided whether to
// ask.
void GitPaneCommands::openConflicts(const QString& repositoryPath)
{
    Jobs::run(
        this, [repositoryPath] { return GitClient::conflictState(repositoryPath); },
        [this, repositoryPath](JobResult<GitConflictState>& result) {
            if (!result.hasValue()) {
                m_host.presentError(result.error());
                return;
            }
            QWidget* window = m_host.window();
            // Tested before anything is created, because the model and the view have no owner
            // until the end of this method.
            if (!window)
                return;
            QPointer<GitPaneCommands> self(this);
            auto* model = new GitConflictsModel(
                repositoryPath, result.get(),
                [self] {
                    if (self)
                        self->m_pane->gitStatus().refresh();
                },
                [self] {
                    if (!self)
                        return;
                    // Ends the sheet before the folder is reloaded. The sheet may be gone already,
                    // as the model's last step can finish after it was closed.
                    if (self->m_conflictsSheet)
                        self->m_conflictsSheet->done(QDialog::Accepted);
                    self->m_host.reloadFolder();
                });
            // The second argument is what the view's reject calls. It ends the sheet through
            // done(), which closes it for real.
            auto* view = new GitConflictsView(
                model,
                [self] {
                    if (self && self->m_conflictsSheet)
                        self->m_conflictsSheet->done(QDialog::Rejected);
                },
                [self](const QStringList& paths) {
                    // Opened with their default applications; a file that cannot be opened is passed over.
                    if (self)
                        Jobs::run(
                            self.data(), [paths] { DesktopApplications().openFiles(paths); },
                            [](JobResult<void>&) {});
                });
            // The view needs the model in its constructor, so the model is made first and handed
            // over afterwards; from here on it is deleted with the view.
            model->setParent(view);
            // An earlier sheet has to be ended while the member still points to it, before the new
            // view takes its place.
            if (m_conflictsSheet)
                m_conflictsSheet->done(QDialog::Rejected);
            m_conflictsSheet = view;
            presentSheet(window, view);
        });
}

// Commit

QSet<QString> GitPaneCommands::initialCommitSelection(const GitStatus& status) const
{
    QStringList selected;
    // The length of the root plus its slash: for "/home/me/app" it is 12 + 1 = 13, and
    // "/home/me/app/src/a.cpp" becomes "src/a.cpp". The root itself, 12 long, fails the test below
    // and is passed over.
    const qsizetype skip = status.repositoryPath.size() + 1;
    for (const QString& path : m_host.selectedItemPaths()) {
        if (path.size() > skip)
            selected.append(path.mid(skip));
    }
    QSet<QString> picked;
    QSet<QString> everything;
    for (const auto& change : status.changes) {
        everything.insert(change.relativePath);
        for (const QString& relative : selected) {
            // The added slash limits the match to whole folder names: a selected "src" picks
            // "src/a.cpp" but not "src2/b.cpp".
            if (change.relativePath == relative ||
                change.relativePath.startsWith(relative + QLatin1Char('/')))
                picked.insert(change.relativePath);
        }
    }
    // A selection without changes, or no selection at all, starts the commit with every change
    // ticked.
    return picked.isEmpty() ? everything : picked;
}

void GitPaneCommands::commitGitChanges()
{
    QWidget* window = m_host.window();
    if (!canCommitGitChanges() || !window)
        return;
    const GitStatus status = *m_pane->gitStatus().status();
    QPointer<GitPaneCommands> self(this);
    // The model calls back through finishCommit, which gets the status from the moment the sheet
    // was opened.
    auto* model = new GitCommitModel(status, initialCommitSelection(status), m_pane->defaults(),
                                     [self, status](std::exception_ptr pushError) {
                                         if (self)
                                             self->finishCommit(pushError, status);
                                     });
    auto* view = new GitCommitView(model, [self] {
        if (self && self->m_commitSheet)
            self->m_commitSheet->done(QDialog::Rejected);
    });
    // Ties the model's life to the view, as for the conflicts sheet.
    model->setParent(view);
    m_commitSheet = view;
    presentSheet(window, view);
}

// The sheet is ended first, so that a problem sheet for a failed push does not open on top of it.
// The commit stands either way, which is why the status is refreshed before pushError is looked
// at; a null pushError leaves nothing to report.
void GitPaneCommands::finishCommit(const std::exception_ptr& pushError, const GitStatus& status)
{
    if (m_commitSheet)
        m_commitSheet->done(QDialog::Accepted);
    PaneController& pane = *m_pane;
    pane.gitStatus().refresh();
    if (pushError)
        presentCommandError(pushError, GitProblemTitles::push(status), status);
}

} // namespace Pallesk
