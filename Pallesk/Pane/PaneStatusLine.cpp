/*
 * Composes the pane's status from several competing messages and keeps it in step with the overlay
 * and the free-space reads. The setters change one piece of state and call update, which picks the
 * message that ranks highest and emits statusChanged only on a difference; showText and showError
 * write the status directly, so the next update replaces them. Overlay messages also go into
 * m_progressMessage, which outranks the rest until the overlay hides. Free space is read by jobs
 * whose answers are checked against the pane's present state before they are used.
 */
#include "PaneStatusLine.h"

#include "ArchiveModules.h"
#include "ByteCountFormatter.h"
#include "Error.h"
#include "FileListModel.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "PaneController.h"
#include "PaneFolderNames.h"
#include "PaneGitStatus.h"
#include "PaneSearch.h"
#include "PlatformWords.h"
#include "ProviderPath.h"

#include <QFileInfo>

namespace Pallesk {

namespace {

QString itemsText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 item") : QString::number(count) + QStringLiteral(" items");
}

// The mount holding the folder, its links resolved.
std::optional<MountTableEntry> volumeHolding(const QString& path)
{
    const QString canonical = QFileInfo(PaneFolderNames::volumeQueryPath(path)).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and then there is no mount to
    // look for.
    if (canonical.isEmpty())
        return std::nullopt;
    return MountTable::holding(MountTable::current(), LocalPath::toBytes(canonical));
}

// What one free-space job brings back. The default value, with nothing known and not read-only,
// also stands for a job that failed.
struct SpaceAnswer {
    std::optional<qint64> capacity;
    bool isReadOnly = false;
    std::optional<QString> formatName;
};

} // namespace

PaneStatusLine::PaneStatusLine(PaneController& pane) : m_pane(pane)
{
    m_loadingIndicatorTimer.setSingleShot(true);
    m_loadingIndicatorTimer.setInterval(loadingIndicatorDelayMilliseconds);
    // The pane is the context object, so Qt drops the connection when the pane is destroyed.
    QObject::connect(&m_loadingIndicatorTimer, &QTimer::timeout, &m_pane, [this] {
        // The callback is moved out before it runs, so it runs once and m_loadingIndicatorFire is
        // free to take a new one meanwhile.
        if (auto fire = std::exchange(m_loadingIndicatorFire, {}))
            fire();
    });
    m_availableSpaceTimer.setInterval(availableSpaceIntervalMilliseconds);
    m_availableSpaceTimer.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&m_availableSpaceTimer, &QTimer::timeout, &m_pane,
                     [this] { availableSpaceTimerDidFire(); });
}

// Status line

QString PaneStatusLine::selectionStatusText() const
{
    const qsizetype selected = m_pane.selectedCount();
    // Arriving rows are not in the folder yet: the items alone count.
    const qsizetype rows = m_pane.items().size();
    // A search's text replaces the counts of the folder, whether or not a filter is set.
    if (const auto search = m_pane.search().searchStatusText())
        return selected == 0 ? *search : QString::number(selected) + QStringLiteral(" selected, ") + *search;
    if (m_pane.filterText().isEmpty() && !m_pane.criteriaFilter()) {
        const QString text = itemsText(rows);
        return selected == 0
                   ? text
                   : QString::number(selected) + QStringLiteral(" of ") + text + QStringLiteral(" selected");
    }
    // With a filter the rows are counted against all items that are not hidden: 12 rows out of 40,
    // 3 of them selected, read "3 selected, 12 of 40 items match".
    const int candidates = m_pane.unhiddenCount();
    const QString match = QString::number(rows) + QStringLiteral(" of ") + QString::number(candidates) +
                          (candidates == 1 ? QStringLiteral(" item match") : QStringLiteral(" items match"));
    return selected == 0 ? match : QString::number(selected) + QStringLiteral(" selected, ") + match;
}

QString PaneStatusLine::readOnlyExplanation() const
{
    if (ArchiveModules::archivePathOf(*m_pane.provider()))
        return QStringLiteral(
            "Archives are read-only here: open, preview and copy out their files. To change one, "
            "extract it first.");
    if (m_readOnlyFormatName == u"NTFS")
        return PlatformWords::ntfsReadOnlyExplanation();
    return QStringLiteral("This disk is read-only, so its files can be opened and copied but not changed.");
}

void PaneStatusLine::update()
{
    // The line goes back to the pane's own status here, so the timed free-space refresh may update
    // it again.
    m_showsText = false;
    const auto& runningGitCommand = m_pane.gitStatus().runningCommandMessage();
    PaneStatus status;
    if (m_progressMessage) {
        status.text = *m_progressMessage;
    } else if (runningGitCommand) {
        status.text = *runningGitCommand;
    } else if (m_runningTaskMessage) {
        status.text = *m_runningTaskMessage;
    } else if (m_notice) {
        status.text = *m_notice;
    } else {
        // Read-only takes the place of the free space: "5 items, read-only" or "5 items, "
        // followed by the size and "available".
        QStringList parts{selectionStatusText()};
        if (m_isReadOnly)
            parts.append(QStringLiteral("read-only"));
        else if (m_availableSpaceInBytes)
            parts.append(ByteCountFormatter::string(*m_availableSpaceInBytes) + QStringLiteral(" available"));
        status.text = parts.join(QStringLiteral(", "));
        if (m_isReadOnly)
            status.toolTip = readOnlyExplanation();
    }
    // A progress message stands alone; the branch capsule comes back with the next status.
    if (!m_progressMessage && !runningGitCommand)
        m_pane.gitStatus().addBranch(status);
    // Many callers update without knowing whether anything changed; an equal status emits no
    // signal.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT m_pane.statusChanged();
}

void PaneStatusLine::showText(const QString& text)
{
    // The notice is dropped, or the next update would bring it back after this text.
    m_notice.reset();
    m_showsText = true;
    // Written past update, which would compose the line from the stored messages and lose this
    // text.
    m_status = PaneStatus{text, false, std::nullopt};
    m_pane.gitStatus().addBranch(m_status);
    Q_EMIT m_pane.statusChanged();
}

void PaneStatusLine::showNotice(const QString& text)
{
    // The notice is kept even while a progress, Git or task message outranks it, and shows once
    // those are gone.
    m_notice = text;
    update();
}

void PaneStatusLine::setRunningTaskMessage(std::optional<QString> message)
{
    if (message == m_runningTaskMessage)
        return;
    m_runningTaskMessage = std::move(message);
    update();
}

void PaneStatusLine::showError(const std::exception_ptr& error)
{
    m_status = PaneStatus{errorDescription(error), true, std::nullopt};
    m_pane.gitStatus().addBranch(m_status);
    Q_EMIT m_pane.statusChanged();
}

void PaneStatusLine::gitStatusDidChange()
{
    // Works on a copy so that the old and new status can be compared. The text is left alone,
    // since calling update would replace a report or an error.
    PaneStatus shown = m_status;
    if (!m_progressMessage)
        m_pane.gitStatus().addBranch(shown);
    if (!(shown == m_status)) {
        m_status = std::move(shown);
        Q_EMIT m_pane.statusChanged();
    }
}

// Overlay

void PaneStatusLine::showOverlay(PaneOverlay overlay)
{
    m_overlay = std::move(overlay);
    Q_EMIT m_pane.overlayChanged();
}

void PaneStatusLine::hideOverlay()
{
    // Noted before the overlay is reset. Without a visible overlay the progress message and the
    // status line are left untouched, though overlayChanged is emitted either way.
    const bool wasVisible = m_overlay.isVisible();
    m_overlay = PaneOverlay{};
    Q_EMIT m_pane.overlayChanged();
    if (wasVisible)
        clearProgressMessage();
}

void PaneStatusLine::overlayDidHide()
{
    // hideOverlay resets m_overlay before it emits, so a call that arrives in answer to its signal
    // ends here and does not clear the message twice.
    if (!m_overlay.isVisible())
        return;
    m_overlay = PaneOverlay{};
    clearProgressMessage();
}

void PaneStatusLine::clearProgressMessage()
{
    m_progressMessage.reset();
    // The tab shows the server's name only while connecting, so it is told only when a name really
    // goes.
    if (m_connectingServerName) {
        m_connectingServerName.reset();
        Q_EMIT m_pane.tabAppearanceChanged();
    }
    update();
}

void PaneStatusLine::showConnecting(const QString& serverName, std::function<void()> cancel)
{
    const QString message = QStringLiteral("Connecting to ") + serverName + QStringLiteral("…");
    showOverlay(PaneOverlay{PaneOverlay::Face::progress, message, std::nullopt, std::move(cancel)});
    // Set after the overlay is shown and before update, which reads it for the status text.
    m_progressMessage = message;
    m_connectingServerName = serverName;
    Q_EMIT m_pane.tabAppearanceChanged();
    update();
}

void PaneStatusLine::showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                                           std::function<void()> retry)
{
    const QString message = QStringLiteral("Couldn’t connect to ") + serverName;
    std::optional<QString> detail;
    // Without an exception the overlay shows the message alone.
    if (error)
        detail = errorDescription(error);
    showOverlay(PaneOverlay{PaneOverlay::Face::failure, message, detail, std::move(retry)});
    m_progressMessage = message;
    // The attempt is over, so the tab drops the server's name, while the failure message stays in
    // the status line until the overlay hides.
    m_connectingServerName.reset();
    Q_EMIT m_pane.tabAppearanceChanged();
    update();
}

// Loading

void PaneStatusLine::startLoadingIndicator(const QString& path, bool providerChanges)
{
    m_loadingFolderPath = path;
    // Nothing shows until the timer fires, so a load that ends within 250 ms never raises the
    // overlay. The path is captured by value because it must outlive this call.
    m_loadingIndicatorFire = [this, path, providerChanges] {
        if (!providerChanges)
            m_pane.folderNames().updatePathControl(path);
        const QString message = QStringLiteral("Loading “") + m_pane.folderName(path) + QStringLiteral("”…");
        showOverlay(PaneOverlay{PaneOverlay::Face::progress, message, std::nullopt,
                                [this] { m_pane.cancelLoading(); }});
        m_progressMessage = message;
        update();
    };
    // Starting a running QTimer restarts it: a second load replaces the callback and waits the
    // full delay again.
    m_loadingIndicatorTimer.start();
}

void PaneStatusLine::stopLoadingIndicator()
{
    // The timer and its callback go first, so the overlay cannot come up for a load that has
    // ended.
    m_loadingIndicatorTimer.stop();
    m_loadingIndicatorFire = {};
    m_loadingFolderPath.reset();
    if (m_overlay.isVisible()) {
        hideOverlay();
        // The callback may have pointed the path control at the folder being loaded; this returns
        // it to the folder the pane shows.
        m_pane.folderNames().updatePathControl(m_pane.currentPath());
        update();
    }
}

void PaneStatusLine::showListingCount(const QString& text)
{
    // A count that arrives after the load ended would raise the overlay again with nothing left to
    // take it down.
    if (!m_pane.isLoading())
        return;
    showOverlay(
        PaneOverlay{PaneOverlay::Face::progress, text, std::nullopt, [this] { m_pane.cancelLoading(); }});
    m_progressMessage = text;
    update();
}

// Free space

std::optional<QString> PaneStatusLine::volumeFormatName(const QString& path)
{
    const auto volume = volumeHolding(path);
    if (!volume)
        return std::nullopt;
    // Upper case makes the name fit to show and to compare: "ext4" becomes "EXT4".
    QString type = QString::fromUtf8(volume->type).toUpper();
    if (type.isEmpty())
        return std::nullopt;
    // The kernel's newer NTFS driver is "ntfs3"; both name the NTFS format.
    if (type == u"NTFS3")
        type = QStringLiteral("NTFS");
    return type;
}

void PaneStatusLine::refreshAvailableSpace()
{
    if (m_availableSpaceTask)
        m_availableSpaceTask->cancel();
    // Cancelling may come too late for a job that has already finished, so each request also gets
    // a number, and an answer with an older one is ignored.
    const quint64 generation = ++m_availableSpaceGeneration;
    // Provider and folder are copied here, on the main thread, so the worker does not touch the
    // pane.
    const FileSystemProviderPtr provider = m_pane.provider();
    const QString folder = m_pane.currentPath();
    m_availableSpaceTask = Jobs::run(
        &m_pane,
        [provider, folder] {
            SpaceAnswer answer;
            answer.capacity = provider->availableCapacity(folder);
            answer.isReadOnly = provider->isReadOnly(folder);
            // The mount table is read only when the name is needed, for the explanation of a
            // read-only local volume.
            if (answer.isReadOnly && provider->isLocal())
                answer.formatName = volumeFormatName(folder);
            return answer;
        },
        [this, generation, providerID = provider->id()](JobResult<SpaceAnswer>& result) {
            // This check must come before the reset below: with an outdated answer,
            // m_availableSpaceTask already holds the newer request.
            if (generation != m_availableSpaceGeneration || m_pane.isTornDown() || result.isCancelled())
                return;
            m_availableSpaceTask.reset();
            if (m_pane.provider()->id() != providerID)
                return;
            const SpaceAnswer answer = result.hasValue() ? result.get() : SpaceAnswer{};
            m_availableSpaceInBytes = answer.capacity;
            m_isReadOnly = answer.isReadOnly;
            m_readOnlyFormatName = answer.formatName;
            update();
        });
}

void PaneStatusLine::availableSpaceTimerDidFire()
{
    // The timer skips providers that are not local, read-only volumes, which show no free space,
    // and panes that are loading or off screen.
    if (m_pane.isTornDown() || !m_pane.provider()->isLocal() || m_isReadOnly || m_pane.isLoading() ||
        !(m_pane.isVisibleOnScreen && m_pane.isVisibleOnScreen()))
        return;
    const FileSystemProviderPtr provider = m_pane.provider();
    const QString folder = m_pane.currentPath();
    // A refresh that is still running is not cancelled: both answers are checked against the shown folder.
    Jobs::run(
        &m_pane, [provider, folder] { return provider->availableCapacity(folder); },
        [this, providerID = provider->id(), folder](JobResult<std::optional<qint64>>& result) {
            if (m_pane.isTornDown() || m_pane.provider()->id() != providerID ||
                m_pane.currentPath() != folder)
                return;
            const std::optional<qint64> capacity = result.hasValue() ? result.get() : std::nullopt;
            if (capacity == m_availableSpaceInBytes)
                return;
            // Stored even while a showText message stands, so the next update has the fresh
            // number.
            m_availableSpaceInBytes = capacity;
            if (!m_showsText)
                update();
        });
}

void PaneStatusLine::forgetVolume()
{
    // Only the stored values go; the line changes with the next update.
    m_availableSpaceInBytes.reset();
    m_isReadOnly = false;
    m_readOnlyFormatName.reset();
}

void PaneStatusLine::stop()
{
    m_loadingIndicatorTimer.stop();
    // Dropped before the overlay hides, so nothing can raise it again.
    m_loadingIndicatorFire = {};
    m_loadingFolderPath.reset();
    hideOverlay();
    if (m_availableSpaceTask)
        m_availableSpaceTask->cancel();
    m_availableSpaceTask.reset();
    // An answer already on its way now carries an old number and is ignored.
    ++m_availableSpaceGeneration;
    m_availableSpaceTimer.stop();
}

} // namespace Pallesk
