/*
 * Takes a stopped operation from its conflicted files to its end. m_state holds what git still
 * reports as unmerged, while m_relativePaths keeps the rows shown from the start, so a resolved
 * file stays listed with its label from m_resolutions. Each action sets m_isWorking, runs git in a
 * job and, except after a successful abort, reads the state again through reload(), whether git
 * succeeded or not. Once no files are left, finish() may conclude the operation, which can bring
 * new conflicts and start the rows afresh.
 */
#include "GitConflictsModel.h"

#include "Error.h"
#include "FileSortOrder.h"
#include "GitClient.h"
#include "GitCommandError.h"
#include "Jobs.h"
#include "ProviderPath.h"

#include <QFile>

#include <algorithm>

namespace Pallesk {

using Operation = GitConflictOperation;

GitConflictsModel::GitConflictsModel(QString repositoryPath, GitConflictState state,
                                     std::function<void()> onChange, std::function<void()> onFinished,
                                     QObject* parent)
    : QObject(parent), m_repositoryPath(std::move(repositoryPath)), m_state(std::move(state)),
      m_onChange(std::move(onChange)), m_onFinished(std::move(onFinished))
{
    fillRows();
}

// Rebuilds the rows from the current state, sorted by name. It runs only at the start and when
// finishing stops on new conflicts; calling it after each reload would drop the resolved files
// from the list.
void GitConflictsModel::fillRows()
{
    m_relativePaths.clear();
    for (const auto& file : m_state.files)
        m_relativePaths.append(file.relativePath);
    // std::sort needs a strict order, so equal names must answer false, hence "< 0".
    std::sort(m_relativePaths.begin(), m_relativePaths.end(),
              [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
}

// None until an action here has resolved the file; one that was resolved outside the sheet leaves
// m_state.files without getting a label.
std::optional<QString> GitConflictsModel::resolution(const QString& relativePath) const
{
    const auto found = m_resolutions.constFind(relativePath);
    return found == m_resolutions.constEnd() ? std::nullopt : std::optional(*found);
}

// Starts from the unmerged files, so a selected row that is already resolved is left out: with A
// resolved and A and B selected, the answer is B alone.
QList<GitConflictedFile> GitConflictsModel::selectedFiles() const
{
    QList<GitConflictedFile> files;
    for (const auto& file : m_state.files) {
        if (m_selectedPaths.contains(file.relativePath))
            files.append(file);
    }
    return files;
}

QString GitConflictsModel::title() const
{
    const QString name = ProviderPath::lastComponent(m_repositoryPath);
    return m_state.files.isEmpty()
               ? QStringLiteral("All conflicts in “") + name + QStringLiteral("” are resolved")
               : QStringLiteral("Resolve conflicts in “") + name + QStringLiteral("”");
}

// “Yours” means the user's own work, not git's “ours”. In a rebase or a restored stash git calls
// the version already there “ours” and the reapplied changes “theirs”, the reverse of a merge.
// That is why takeVersion() hands the operation on together with the chosen side.
QString GitConflictsModel::explanation() const
{
    switch (m_state.operation) {
    case Operation::merge:
        return QStringLiteral(
            "Both branches change these files in the same places. “Yours” is this branch and "
            "“incoming” the branch being merged in.");
    case Operation::rebase:
        return QStringLiteral(
            "Your commit and the branch it’s being moved onto change these files in the same "
            "places. “Yours” is your commit and “incoming” the branch.");
    case Operation::cherryPick:
        return QStringLiteral(
            "The commit being copied changes these files where this branch does too. “Yours” "
            "is this branch and “incoming” the copied commit.");
    case Operation::revert:
        return QStringLiteral("Undoing the commit clashes with later changes to these files. “Yours” is this "
                              "branch and “incoming” the undoing.");
    case Operation::stash:
        return QStringLiteral("Your set-aside changes and the current version both change these files in the "
                              "same places. “Yours” is your changes and “incoming” what’s there now, such as "
                              "pulled commits.");
    }
    return {};
}

// Empty for a stash, the one operation that abort() refuses. The switch has no default, so a
// compiler can warn when a new operation is not handled.
QString GitConflictsModel::abortTitle() const
{
    switch (m_state.operation) {
    case Operation::merge:
        return QStringLiteral("Abort Merge…");
    case Operation::rebase:
        return QStringLiteral("Abort Rebase…");
    case Operation::cherryPick:
        return QStringLiteral("Abort Cherry-Pick…");
    case Operation::revert:
        return QStringLiteral("Abort Revert…");
    case Operation::stash:
        break;
    }
    return {};
}

QString GitConflictsModel::abortMessage() const
{
    switch (m_state.operation) {
    case Operation::merge:
        return QStringLiteral(
            "The branch goes back to how it was before the merge, and the files you resolved "
            "lose those changes.");
    case Operation::rebase:
        return QStringLiteral(
            "The branch goes back to how it was before the rebase, and the files you resolved "
            "lose those changes.");
    case Operation::cherryPick:
    case Operation::revert:
        return QStringLiteral(
            "The branch goes back to how it was before, and the files you resolved lose those "
            "changes.");
    case Operation::stash:
        break;
    }
    return {};
}

QString GitConflictsModel::finishTitle() const
{
    switch (m_state.operation) {
    case Operation::merge:
        return QStringLiteral("Commit Merge");
    case Operation::rebase:
        return QStringLiteral("Continue Rebase");
    case Operation::cherryPick:
        return QStringLiteral("Continue Cherry-Pick");
    case Operation::revert:
        return QStringLiteral("Continue Revert");
    case Operation::stash:
        break;
    }
    return QStringLiteral("Finish");
}

// Explains the entry that finishing removes; there is no note when the state has no description to
// name it by.
std::optional<QString> GitConflictsModel::stashFinishNote() const
{
    if (m_state.operation != Operation::stash || !m_state.stashDescription)
        return std::nullopt;
    return QStringLiteral("Finish removes the set-aside copy, “") + *m_state.stashDescription +
           QStringLiteral("”, from the stash, since your changes are back in the files.");
}

// Counts unmerged files, not rows: five rows with two resolved read "3 left".
QString GitConflictsModel::leftText() const
{
    return QString::number(m_state.files.size()) + QStringLiteral(" left");
}

void GitConflictsModel::setSelectedPaths(QSet<QString> paths)
{
    // An unchanged selection emits nothing, so a view that sets the selection while redrawing from
    // changed() does not start a loop.
    if (paths == m_selectedPaths)
        return;
    m_selectedPaths = std::move(paths);
    Q_EMIT changed();
}

// Only stores the text and emits nothing; its callers go on to reload(), which ends with
// changed(). For a git failure it takes message(), since description() would give just the title.
void GitConflictsModel::failWith(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GitCommandError& gitError) {
        m_failureMessage = gitError.message();
    } catch (...) {
        m_failureMessage = errorDescription(error);
    }
}

// Runs one resolving command and then reads the state again. The callers check m_isWorking; a
// check in here would stop markResolved(), which arrives with the flag already set by its scan.
void GitConflictsModel::perform(const QStringList& paths, const QString& label, std::function<void()> call)
{
    m_failureMessage.reset();
    m_isWorking = true;
    Q_EMIT changed();
    Jobs::run(this, std::move(call), [this, paths, label](JobResult<void>& result) {
        if (result.hasValue()) {
            // Labels are given only on success, and before the reload, so a row has its label by
            // the time its file leaves the unmerged list.
            for (const auto& path : paths)
                m_resolutions.insert(path, label);
        } else {
            failWith(result.error());
        }
        // Reloaded after a failure too, as the command may have dealt with some of the files
        // before it stopped. The flag is held until the new state is in, so no action starts from
        // the old one.
        reload([this] {
            m_isWorking = false;
            Q_EMIT changed();
        });
    });
}

// Reads the conflicts in a job, then goes in a fixed order: state, selection, onChange, then,
// changed(). Since onChange comes before then, m_isWorking is still set while it runs.
void GitConflictsModel::reload(std::function<void()> then)
{
    Jobs::run(
        this, [repository = m_repositoryPath] { return GitClient::conflictState(repository); },
        [this, then = std::move(then)](JobResult<GitConflictState>& result) {
            // If the state can't be read, the old one is kept and the steps below still run, so
            // then can clear m_isWorking.
            if (result.hasValue())
                m_state = result.get();
            QSet<QString> still;
            for (const auto& file : m_state.files) {
                if (m_selectedPaths.contains(file.relativePath))
                    still.insert(file.relativePath);
            }
            // Files that are no longer unmerged lose their selection, so the next action can't
            // include them unless they are selected again.
            m_selectedPaths = std::move(still);
            if (m_onChange)
                m_onChange();
            // Runs before the last signal, so what it changes is seen without a signal of its own;
            // abort() and finish() count on this.
            if (then)
                then();
            Q_EMIT changed();
        });
}

void GitConflictsModel::takeVersion(bool incoming)
{
    const auto files = selectedFiles();
    if (m_isWorking || files.isEmpty())
        return;
    QStringList paths;
    for (const auto& file : files)
        paths.append(file.relativePath);
    // The job gets copies of the files, the operation and the path, and so never reads the model
    // from another thread.
    perform(paths, incoming ? QStringLiteral("Kept incoming") : QStringLiteral("Kept yours"),
            [files, incoming, operation = m_state.operation, repository = m_repositoryPath] {
                GitClient::takeVersion(files, incoming, operation, repository);
            });
}

// Works in two jobs: the first looks for leftover conflict markers in the files, the second,
// through perform(), tells git they are resolved. m_isWorking stays set across both, so no other
// action gets in between.
void GitConflictsModel::markResolved()
{
    const auto files = selectedFiles();
    if (m_isWorking || files.isEmpty())
        return;
    QStringList paths;
    for (const auto& file : files)
        paths.append(file.relativePath);
    // The files are read off the main thread; the selection cannot change meanwhile.
    m_failureMessage.reset();
    m_isWorking = true;
    Q_EMIT changed();
    const QString repository = m_repositoryPath;
    Jobs::run(
        this,
        [paths, repository] {
            QStringList marked;
            for (const auto& path : paths) {
                QFile file(repository + QLatin1Char('/') + path);
                // A file that can't be opened, such as one the user deleted to resolve the
                // conflict, counts as having no markers and goes on to git.
                if (file.open(QIODevice::ReadOnly) && GitConflictedFile::hasConflictMarkers(file.readAll()))
                    marked.append(path);
            }
            return marked;
        },
        [this, paths, operation = m_state.operation, repository](JobResult<QStringList>& result) {
            const QStringList marked = result.hasValue() ? result.get() : QStringList();
            // One file with markers holds back the whole selection: of three files with one still
            // marked, none is marked resolved. Git has not been run, so there is nothing to
            // reload.
            if (!marked.isEmpty()) {
                // The message gives bare names: "src/a.txt" and "b.txt" become "a.txt, b.txt still
                // have", a single file "a.txt still has".
                QStringList names;
                for (const auto& path : marked)
                    names.append(ProviderPath::lastComponent(path));
                m_failureMessage =
                    names.join(QStringLiteral(", ")) + QStringLiteral(" still ") +
                    (marked.size() == 1 ? QStringLiteral("has") : QStringLiteral("have")) +
                    QStringLiteral(" the lines Git added around both versions. Keep the text you "
                                   "want, remove the <<<<<<<, ======= and >>>>>>> lines, save, "
                                   "then mark it resolved.");
                m_isWorking = false;
                Q_EMIT changed();
                return;
            }
            perform(paths, QStringLiteral("Edited"), [paths, operation, repository] {
                GitClient::markResolved(paths, operation, repository);
            });
        });
}

// Concludes the operation with a copy of the state, which for a stash carries the commit of the
// entry to drop. What follows depends first on the files the reload finds and only then on whether
// git reported success.
void GitConflictsModel::finish()
{
    // Refused while a file is unmerged, the same test that switches title() to “are resolved”.
    if (m_isWorking || !m_state.files.isEmpty())
        return;
    m_failureMessage.reset();
    m_isWorking = true;
    Q_EMIT changed();
    Jobs::run(
        this, [state = m_state, repository = m_repositoryPath] { GitClient::finish(state, repository); },
        [this](JobResult<void>& result) {
            const bool finished = result.hasValue();
            if (!finished)
                failWith(result.error());
            // git ends a rebase, cherry-pick or revert that stops again on the next commit's conflicts as a
            // failure: what each step left is read again either way.
            reload([this, finished] {
                m_isWorking = false;
                // Three outcomes: files are left, so the sheet goes on with them; none are left
                // and git succeeded, so it is done; none are left but git failed, so the message
                // stays and the user can try again.
                if (!m_state.files.isEmpty()) {
                    // Stopped again with new conflicts: new rows, nothing resolved yet, and the new list says
                    // what git's message did.
                    m_failureMessage.reset();
                    // The same path can conflict again at the next commit of a rebase; its old
                    // "Kept yours" would make the new conflict look settled.
                    m_resolutions.clear();
                    fillRows();
                } else if (finished && m_onFinished) {
                    m_onFinished();
                }
            });
        });
}

void GitConflictsModel::abort()
{
    // Changes that were set aside have no operation under way to go back from.
    if (m_isWorking || m_state.operation == Operation::stash)
        return;
    m_failureMessage.reset();
    m_isWorking = true;
    Q_EMIT changed();
    Jobs::run(
        this,
        [operation = m_state.operation, repository = m_repositoryPath] {
            GitClient::abort(operation, repository);
        },
        [this](JobResult<void>& result) {
            if (result.hasValue()) {
                // m_isWorking is left set and nothing is reloaded, so after a successful abort
                // this model takes no further action.
                if (m_onFinished)
                    m_onFinished();
                return;
            }
            failWith(result.error());
            // No signal of its own is needed: reload() emits changed() right after this, which
            // shows the failure together with the state that git left.
            reload([this] { m_isWorking = false; });
        });
}

} // namespace Pallesk
