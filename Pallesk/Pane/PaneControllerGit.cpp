// The pane's Git status: reading it, keeping it to the shown work tree, and its texts.

#include "PaneController.h"

#include "GitClient.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"

#include <QScopedValueRollback>

namespace Pallesk {

namespace {

QString commitCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 commit") : QString::number(count) + QStringLiteral(" commits");
}

} // namespace

std::optional<GitFileState> PaneController::gitFileState(const FileItem& item) const
{
    if (!m_gitStatus)
        return std::nullopt;
    return m_gitStatus->fileState(item.path, item.isDirectory);
}

void PaneController::refreshGitStatus()
{
    // The status, the generation and the task handle are used without a lock, so they belong to
    // one thread.
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_isTornDown)
        return;
    if (m_gitStatusTask)
        m_gitStatusTask->cancel();
    // Raised even when no new read follows, so a result still on its way no longer matches and is
    // dropped.
    ++m_gitStatusGeneration;
    if (!dynamic_cast<const LocalFileSystemProvider*>(m_provider.get()) || isShowingSearchResults()) {
        // Without this, the cancelled read would start a new one on ending, for a pane that should
        // show no status.
        m_hasPendingGitRefresh = false;
        setGitStatus(std::nullopt);
        return;
    }
    // Leaving the work tree takes its badges away before the new status (if any) arrives.
    if (m_gitStatus) {
        const QString& root = m_gitStatus->repositoryPath;
        const QString& folder = currentPath();
        // The trailing slash keeps siblings apart: with root /src/app, the folder /src/app2 does
        // not start with /src/app/. A root of / is left as it is.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (folder != root && !folder.startsWith(prefix))
            setGitStatus(std::nullopt);
    }
    if (m_gitStatusTask) {
        // The cancelled read is ending (its git being killed); this one starts after it.
        m_hasPendingGitRefresh = true;
        return;
    }
    startGitStatusRead();
}

// Reads the folder shown at the moment of the call, so a refresh that had to wait uses the latest
// folder, not the one it was asked for.
void PaneController::startGitStatusRead()
{
    const quint64 generation = m_gitStatusGeneration;
    const QString folder = currentPath();
    m_gitStatusTask = Jobs::run(
        this, [folder] { return GitClient::status(folder); },
        [this, generation, folder](JobResult<std::optional<GitStatus>>& result) {
            // Reset first, because a waiting refresh stores its own task in the same handle just
            // below.
            m_gitStatusTask.reset();
            if (m_isTornDown)
                return;
            // The flag is cleared as it is read. However many refreshes came in during the read,
            // one new read answers them all.
            if (std::exchange(m_hasPendingGitRefresh, false)) {
                startGitStatusRead();
                return;
            }
            // The folder is compared as well as the generation, since the pane may have moved on
            // without a refresh.
            if (generation != m_gitStatusGeneration || result.isCancelled() || currentPath() != folder)
                return;
            // A failed read ends like a folder outside any repository: no status and no badges.
            setGitStatus(result.hasValue() ? result.get() : std::nullopt);
        });
}

void PaneController::applicationDidBecomeActive()
{
    if (m_gitStatus)
        refreshGitStatus();
}

void PaneController::setGitStatus(std::optional<GitStatus> status)
{
    // An unchanged status stops here, which spares the row reload on each routine refresh.
    if (status == m_gitStatus)
        return;
    m_gitStatus = std::move(status);
    // Only the capsule follows: a text the pane shows (a command's report, an error) stays.
    PaneStatus shown = m_status;
    if (!m_progressStatusMessage)
        addGitBranch(shown);
    if (!(shown == m_status)) {
        m_status = std::move(shown);
        Q_EMIT statusChanged();
    }
    // Reloading the rows would disturb an open inline rename, so the badges wait. An unset
    // callback counts as not renaming.
    if (!(isRenamingInline && isRenamingInline())) {
        // The reload must not replace the status text; the flag gets its old value back at the end
        // of this block.
        const QScopedValueRollback keepStatus(m_keepsStatusOnReload, true);
        reloadRows(selectedPaths(), false, nullptr);
    }
    Q_EMIT gitStatusChanged();
}

std::optional<QString> PaneController::gitBranchButtonTitle() const
{
    if (!m_gitStatus)
        return std::nullopt;
    // On main with 2 commits ahead and 1 behind this gives "main ↑2 ↓1"; zero counts are left out.
    QString title = m_gitStatus->branch.value_or(QStringLiteral("no branch"));
    if (m_gitStatus->commitsAhead >= 1)
        title += QStringLiteral(" ↑") + QString::number(m_gitStatus->commitsAhead);
    if (m_gitStatus->commitsBehind >= 1)
        title += QStringLiteral(" ↓") + QString::number(m_gitStatus->commitsBehind);
    return title;
}

std::optional<QString> PaneController::gitStatusSummary() const
{
    if (!m_gitStatus)
        return std::nullopt;
    // The same case reads "On branch main, 2 commits to push, 1 commit to pull. No changes."
    QStringList parts{m_gitStatus->branch ? QStringLiteral("On branch ") + *m_gitStatus->branch
                                          : QStringLiteral("No branch checked out")};
    if (m_gitStatus->commitsAhead >= 1)
        parts.append(commitCount(m_gitStatus->commitsAhead) + QStringLiteral(" to push"));
    if (m_gitStatus->commitsBehind >= 1)
        parts.append(commitCount(m_gitStatus->commitsBehind) + QStringLiteral(" to pull"));
    return parts.join(QStringLiteral(", ")) + QStringLiteral(". ") +
           (m_gitStatus->hasChanges() ? QStringLiteral("Changed files are marked.")
                                      : QStringLiteral("No changes."));
}

void PaneController::addGitBranch(PaneStatus& status) const
{
    status.gitBranchTitle = gitBranchButtonTitle();
    status.gitBranchToolTip = gitStatusSummary();
}

} // namespace Pallesk
