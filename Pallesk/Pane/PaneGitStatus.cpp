/*
 * Reads the Git status of the shown folder in a job and hands it to the status line, the row
 * badges and the listeners of changed(). refresh decides whether to read, startRead runs the job,
 * and set is the one place that stores a status, so everything shown follows from it. The held
 * task marks a read as running until its result lands, even after it was cancelled, and the
 * pending flag then starts the next read from that landing.
 */
#include "PaneGitStatus.h"

#include "GitClient.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "PaneController.h"
#include "PaneStatusLine.h"

namespace Pallesk {

namespace {

QString commitCount(qint64 count)
{
    return count == 1 ? QStringLiteral("1 commit") : QString::number(count) + QStringLiteral(" commits");
}

} // namespace

PaneGitStatus::PaneGitStatus(PaneController& pane) : m_pane(pane) {}

std::optional<GitFileState> PaneGitStatus::fileState(const FileItem& item) const
{
    if (!m_status)
        return std::nullopt;
    return m_status->fileState(item.path, item.isDirectory);
}

void PaneGitStatus::refresh()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_pane.isTornDown())
        return;
    if (m_task)
        m_task->cancel();
    // Raised even when no read follows, so that the result of a read begun earlier no longer
    // counts.
    ++m_generation;
    if (!dynamic_cast<const LocalFileSystemProvider*>(m_pane.provider().get()) ||
        m_pane.isShowingSearchResults()) {
        // Without this, a cancelled read that is still ending would start a new one when it lands.
        m_hasPendingRefresh = false;
        set(std::nullopt);
        return;
    }
    // Leaving the work tree takes its badges away before the new status (if any) arrives.
    if (m_status) {
        const QString& root = m_status->repositoryPath;
        const QString& folder = m_pane.currentPath();
        // A root of "/" must not become "//", which no folder would match. The slash also keeps
        // /src/app2 from passing as a folder inside /src/app.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (folder != root && !folder.startsWith(prefix))
            set(std::nullopt);
    }
    if (m_task) {
        // The cancelled read is ending (its git being killed); this one starts after it.
        m_hasPendingRefresh = true;
        return;
    }
    startRead();
}

void PaneGitStatus::startRead()
{
    const quint64 generation = m_generation;
    const QString folder = m_pane.currentPath();
    m_task = Jobs::run(
        this, [folder] { return GitClient::status(folder); },
        [this, generation, folder](JobResult<std::optional<GitStatus>>& result) {
            // Released first, since refresh takes a held task for a running read and would wait
            // for it.
            m_task.reset();
            if (m_pane.isTornDown())
                return;
            // Three refreshes during one read set the same flag, so one read follows, for the
            // folder and generation current at this point.
            if (std::exchange(m_hasPendingRefresh, false)) {
                startRead();
                return;
            }
            // A cancelled or outdated read leaves the status alone, while a read that failed
            // clears it below.
            if (generation != m_generation || result.isCancelled() || m_pane.currentPath() != folder)
                return;
            set(result.hasValue() ? result.get() : std::nullopt);
        });
}

void PaneGitStatus::stop()
{
    if (m_task)
        m_task->cancel();
    m_hasPendingRefresh = false;
}

void PaneGitStatus::applicationDidBecomeActive()
{
    if (m_status)
        refresh();
}

void PaneGitStatus::set(std::optional<GitStatus> status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    m_pane.statusLine().gitStatusDidChange();
    // During an inline rename the rows are left as they are; the status line and the signal still
    // follow.
    if (!(m_pane.isRenamingInline && m_pane.isRenamingInline()))
        m_pane.reloadBadges();
    Q_EMIT changed();
}

std::optional<QString> PaneGitStatus::branchButtonTitle() const
{
    if (!m_status)
        return std::nullopt;
    // Zero counts are left out: 2 ahead and 0 behind on main gives "main ↑2".
    QString title = m_status->branch.value_or(QStringLiteral("no branch"));
    if (m_status->commitsAhead >= 1)
        title += QStringLiteral(" ↑") + QString::number(m_status->commitsAhead);
    if (m_status->commitsBehind >= 1)
        title += QStringLiteral(" ↓") + QString::number(m_status->commitsBehind);
    return title;
}

std::optional<QString> PaneGitStatus::summary() const
{
    if (!m_status)
        return std::nullopt;
    QStringList parts{m_status->branch ? QStringLiteral("On branch ") + *m_status->branch
                                       : QStringLiteral("No branch checked out")};
    if (m_status->commitsAhead >= 1)
        parts.append(commitCount(m_status->commitsAhead) + QStringLiteral(" to push"));
    if (m_status->commitsBehind >= 1)
        parts.append(commitCount(m_status->commitsBehind) + QStringLiteral(" to pull"));
    // With no counts, the comma joins nothing: "On branch main. No changes." A count of 1 ahead
    // gives "On branch main, 1 commit to push."
    return parts.join(QStringLiteral(", ")) + QStringLiteral(". ") +
           (m_status->hasChanges() ? QStringLiteral("Changed files are marked.")
                                   : QStringLiteral("No changes."));
}

void PaneGitStatus::addBranch(PaneStatus& status) const
{
    // Both are empty without a status, so the capsule's title and tooltip come and go together.
    status.gitBranchTitle = branchButtonTitle();
    status.gitBranchToolTip = summary();
}

void PaneGitStatus::setRunningCommandMessage(std::optional<QString> message)
{
    m_runningCommandMessage = std::move(message);
    m_pane.statusLine().update();
}

} // namespace Pallesk
