// The pane's chrome: status line, overlay, path control, folder names, list columns and free space.

#include "PaneController.h"

#include "ByteCountFormatter.h"
#include "CloudStorageFolders.h"
#include "Error.h"
#include "FileListModel.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "PaneSearch.h"
#include "PlatformWords.h"
#include "ProviderPath.h"
#include "StandardLocation.h"
#include "VolumeList.h"

#include <QFileInfo>
#include <QItemSelectionModel>

namespace Pallesk {

namespace {

QString itemsText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 item") : QString::number(count) + QStringLiteral(" items");
}

// The nearest ancestor whose path is plain text (mount points are), for the volume queries.
QString volumeQueryPath(const QString& path)
{
    QString candidate = path;
    // Climbs one folder at a time and stops at the first path without escaped bytes, or at the
    // top, where there is no parent.
    while (LocalPath::hasEscapedBytes(candidate)) {
        const auto parent = ProviderPath::parent(candidate);
        if (!parent)
            break;
        candidate = *parent;
    }
    return candidate;
}

// The mount holding the folder, its links resolved.
std::optional<MountTableEntry> volumeHolding(const QString& path)
{
    // Qt returns an empty string when the path does not exist, so a folder that has just been
    // deleted has no volume.
    const QString canonical = QFileInfo(volumeQueryPath(path)).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return MountTable::holding(MountTable::current(), LocalPath::toBytes(canonical));
}

// What one background read finds out about a folder. It travels as one value, so the pane takes
// over all three facts together.
struct SpaceAnswer {
    // Absent when the free space is unknown; the status line then leaves it out.
    std::optional<qint64> capacity;
    bool isReadOnly = false;
    // Filled only for a read-only local folder, where the explanation needs it.
    std::optional<QString> formatName;
};

} // namespace

// Status line

QString PaneController::selectionStatusText() const
{
    const qsizetype selected = selectedCount();
    const qsizetype rows = m_model->rowCount();
    // A search's own text takes the place of the item count; with 3 rows selected it becomes "3
    // selected, " and that text.
    if (const auto search = m_search->searchStatusText())
        return selected == 0 ? *search : QString::number(selected) + QStringLiteral(" selected, ") + *search;
    // Without a filter, 3 selected rows out of 12 read "3 of 12 items selected".
    if (m_filterText.isEmpty() && !criteriaFilter()) {
        const QString text = itemsText(rows);
        return selected == 0
                   ? text
                   : QString::number(selected) + QStringLiteral(" of ") + text + QStringLiteral(" selected");
    }
    // Counts the items before filtering, so 5 rows left of 40 read "5 of 40 items match". The
    // singular follows this number, not the rows: "0 of 1 item match".
    const int candidates = m_unhiddenCount;
    const QString match = QString::number(rows) + QStringLiteral(" of ") + QString::number(candidates) +
                          (candidates == 1 ? QStringLiteral(" item match") : QStringLiteral(" items match"));
    return selected == 0 ? match : QString::number(selected) + QStringLiteral(" selected, ") + match;
}

QString PaneController::readOnlyExplanation() const
{
    // Checked before the disk format, because an archive is read-only here whatever disk it lies
    // on.
    if (isArchiveProvider())
        return QStringLiteral(
            "Archives are read-only here: open, preview and copy out their files. To change one, "
            "extract it first.");
    // volumeFormatName turns both driver names into this one, so a single comparison is enough.
    if (m_readOnlyFormatName == u"NTFS")
        return PlatformWords::ntfsReadOnlyExplanation();
    return QStringLiteral("This disk is read-only, so its files can be opened and copied but not changed.");
}

// Builds the whole line anew from the pane's state. The first message present wins, in the order
// progress, Git command, task, notice; with none of them the line shows the counts. Change the
// state first and then call this.
void PaneController::updateStatusBar()
{
    PaneStatus status;
    if (m_progressStatusMessage) {
        status.text = *m_progressStatusMessage;
    } else if (m_runningGitCommandMessage) {
        status.text = *m_runningGitCommandMessage;
    } else if (m_runningTaskMessage) {
        status.text = *m_runningTaskMessage;
    } else if (m_statusNotice) {
        status.text = *m_statusNotice;
    } else {
        QStringList parts{selectionStatusText()};
        // Read-only takes the place of the free space, which is of no use on a disk that takes no
        // files.
        if (m_isReadOnly)
            parts.append(QStringLiteral("read-only"));
        else if (m_availableSpaceInBytes)
            parts.append(ByteCountFormatter::string(*m_availableSpaceInBytes) + QStringLiteral(" available"));
        status.text = parts.join(QStringLiteral(", "));
        if (m_isReadOnly)
            status.toolTip = readOnlyExplanation();
    }
    // A progress message stands alone; the branch capsule comes back with the next status.
    if (!m_progressStatusMessage && !m_runningGitCommandMessage)
        addGitBranch(status);
    // An error or text written straight into m_status differs from the line built here, so the
    // next update replaces it.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void PaneController::presentError(const std::exception_ptr& error)
{
    // A cancelled operation is not a failure to report.
    if (!error || isCancellation(error))
        return;
    // With a window the error goes out as a signal and the status line stays; without one, the
    // line itself carries the error.
    if (hasWindow && hasWindow()) {
        Q_EMIT errorPresented(error);
        return;
    }
    m_status = PaneStatus{errorDescription(error), true, std::nullopt};
    addGitBranch(m_status);
    Q_EMIT statusChanged();
}

// Overlay

void PaneController::showOverlay(PaneOverlay overlay)
{
    m_overlay = std::move(overlay);
    Q_EMIT overlayChanged();
}

// Also signals when nothing was visible, but then leaves the progress message alone, as that
// message may belong to work without an overlay.
void PaneController::hideOverlay()
{
    const bool wasVisible = m_overlay.isVisible();
    m_overlay = PaneOverlay{};
    Q_EMIT overlayChanged();
    if (wasVisible)
        clearProgressMessage();
}

// For an overlay that has already gone from the screen: the state catches up, and no
// overlayChanged is sent back. A second call finds it hidden and does nothing.
void PaneController::overlayDidHide()
{
    if (!m_overlay.isVisible())
        return;
    m_overlay = PaneOverlay{};
    clearProgressMessage();
}

void PaneController::showStatusText(const QString& text)
{
    // A notice kept here would come back at the next update. The text itself is not stored as a
    // message, so it lasts until updateStatusBar runs again.
    m_statusNotice.reset();
    m_status = PaneStatus{text, false, std::nullopt};
    addGitBranch(m_status);
    Q_EMIT statusChanged();
}

void PaneController::setRunningTaskMessage(std::optional<QString> message)
{
    if (message == m_runningTaskMessage)
        return;
    m_runningTaskMessage = std::move(message);
    updateStatusBar();
}

// Unlike showStatusText, the notice is kept across updates, and it waits behind any progress, Git
// or task message.
void PaneController::showStatusNotice(const QString& text)
{
    m_statusNotice = text;
    updateStatusBar();
}

void PaneController::clearProgressMessage()
{
    m_progressStatusMessage.reset();
    // The tab's appearance depends on the server name, so it is signalled only when a connection
    // was being shown.
    if (m_connectingServerName) {
        m_connectingServerName.reset();
        Q_EMIT tabAppearanceChanged();
    }
    updateStatusBar();
}

void PaneController::showConnecting(const QString& serverName, std::function<void()> cancel)
{
    const QString message = QStringLiteral("Connecting to ") + serverName + QStringLiteral("…");
    // The cancel callback becomes the overlay's button action. showOverlay leaves the status line
    // alone, so the same message is set separately below.
    showOverlay(PaneOverlay{PaneOverlay::Face::progress, message, std::nullopt, std::move(cancel)});
    m_progressStatusMessage = message;
    // Set before the signal, so that listeners read the new name.
    m_connectingServerName = serverName;
    Q_EMIT tabAppearanceChanged();
    updateStatusBar();
}

void PaneController::showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                                           std::function<void()> retry)
{
    const QString message = QStringLiteral("Couldn’t connect to ") + serverName;
    std::optional<QString> detail;
    if (error)
        detail = errorDescription(error);
    showOverlay(PaneOverlay{PaneOverlay::Face::failure, message, detail, std::move(retry)});
    // The failure stays in the progress slot, which keeps it in the status line, without the
    // branch capsule, until the overlay is hidden.
    m_progressStatusMessage = message;
    if (m_connectingServerName) {
        m_connectingServerName.reset();
    }
    Q_EMIT tabAppearanceChanged();
    updateStatusBar();
}

// Path control and names

void PaneController::updatePathControl(const QString& folderPath)
{
    QList<PathComponent> items;
    // Each item keeps its full path beside its title, so a click can navigate without rebuilding
    // the path.
    for (const auto& component : pathComponents(folderPath))
        items.append(PathComponent{component, folderName(component)});
    if (items == m_pathControlItems)
        return;
    m_pathControlItems = items;
    Q_EMIT pathControlChanged();
}

void PaneController::pathControlClicked(int index)
{
    // The index comes from the view and may be -1 or belong to a longer, earlier list.
    if (index < 0 || index >= m_pathControlItems.size())
        return;
    navigate(m_pathControlItems.at(index).path, NavigationIntent::visit());
    Q_EMIT focusFileViewRequested();
}

QString PaneController::folderName(const QString& path) const
{
    // The root has no useful last component, so the provider's own name stands in for it.
    if (path == m_provider->rootPath())
        return m_provider->displayName();
    const QString name = ProviderPath::lastComponent(path);
    // An online account's folder of the desktop's GVfs folder is named by its service ("Google Drive").
    if (m_provider->isLocal() && ProviderPath::parent(path) == StandardLocation::Folders::standardGvfs()) {
        if (const auto account = CloudStorageFolders::gvfsAccount(name))
            return account->name;
    }
    return LocalPath::visibleText(name);
}

// At the root of a provider that is not local the title is empty, since folderName already gives
// the provider's name there.
QString PaneController::currentFolderTitle() const
{
    if (!m_provider->isLocal())
        return currentPath() == m_provider->rootPath() ? QString() : m_provider->displayName();
    // Taken from the last lookup, because asking for the volume here would touch the disk on the
    // main thread.
    return m_volumeTitle;
}

// Called from the work half of a job, so it gets the path as an argument and uses no state of the
// pane.
QString PaneController::volumeTitle(const QString& path)
{
    const QString canonical = QFileInfo(volumeQueryPath(path)).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const auto volume = VolumeList::holding(canonical);
    return volume ? volume->name : QString();
}

void PaneController::refreshFolderTitle()
{
    // Raised before the provider check, so a lookup started in a local folder cannot write its
    // title after the pane has moved to another provider.
    const quint64 generation = ++m_folderTitleGeneration;
    if (!m_provider->isLocal()) {
        m_volumeTitle.clear();
        return;
    }
    Jobs::run(
        this, [folder = currentPath()] { return volumeTitle(folder); },
        [this, generation](JobResult<QString>& result) {
            if (generation != m_folderTitleGeneration || m_isTornDown || !result.hasValue())
                return;
            const QString title = result.get();
            if (title == m_volumeTitle)
                return;
            m_volumeTitle = title;
            Q_EMIT tabAppearanceChanged();
        });
}

QString PaneController::locationTitle() const
{
    if (m_provider->isLocal())
        return LocalPath::visibleText(currentPath());
    // The provider's name comes first, because the same path can exist on several of them.
    return m_provider->displayName() + QStringLiteral(": ") + LocalPath::visibleText(currentPath());
}

// List columns

bool PaneController::isColumnHidden(ListColumn column) const
{
    return m_hiddenColumns.contains(column);
}

void PaneController::updateColumns()
{
    const ListColumnTitles titles = m_provider->listColumnTitles(currentPath());
    m_model->setColumnTitles(titles.date, titles.status.value_or(QString()));
    QSet<ListColumn> hidden;
    // In a plain folder listing the rows share one location, so the column tells something only in
    // search results.
    if (!isShowingSearchResults())
        hidden.insert(ListColumn::location);
    if (!titles.status)
        hidden.insert(ListColumn::status);
    m_hiddenColumns = hidden;
    // The list cannot stay sorted by a column that is no longer shown, so it returns to the
    // standard order.
    if (!titles.status && m_sortOrder.field == FileSortField::status)
        applySortOrder(FileSortOrder::standard());
    Q_EMIT columnsChanged();
}

// Free space

std::optional<QString> PaneController::volumeFormatName(const QString& path)
{
    const auto volume = volumeHolding(path);
    if (!volume)
        return std::nullopt;
    // Upper case makes the comparison below independent of the mount table's spelling: "ext4"
    // becomes "EXT4", and "ntfs3" becomes "NTFS3" and then "NTFS".
    QString type = QString::fromUtf8(volume->type).toUpper();
    if (type.isEmpty())
        return std::nullopt;
    // The kernel's newer NTFS driver is "ntfs3"; both name the NTFS format.
    if (type == u"NTFS3")
        type = QStringLiteral("NTFS");
    return type;
}

// Reads the free space and the read-only state in the background. Each call cancels the read
// before it and raises the generation, so only the newest answer counts.
void PaneController::refreshAvailableSpace()
{
    if (m_availableSpaceTask)
        m_availableSpaceTask->cancel();
    const quint64 generation = ++m_availableSpaceGeneration;
    // The job holds its own reference, so the provider outlives a pane that switches to another
    // one meanwhile.
    const FileSystemProviderPtr provider = m_provider;
    const QString folder = currentPath();
    m_availableSpaceTask = Jobs::run(
        this,
        [provider, folder] {
            SpaceAnswer answer;
            answer.capacity = provider->availableCapacity(folder);
            answer.isReadOnly = provider->isReadOnly(folder);
            if (answer.isReadOnly && provider->isLocal())
                answer.formatName = volumeFormatName(folder);
            return answer;
        },
        [this, generation, providerID = provider->id()](JobResult<SpaceAnswer>& result) {
            // An outdated answer must return before the reset below, because the handle by then
            // belongs to the newer read.
            if (generation != m_availableSpaceGeneration || m_isTornDown || result.isCancelled())
                return;
            m_availableSpaceTask.reset();
            if (m_provider->id() != providerID)
                return;
            // A failed read counts as an empty answer: no free space is shown and the folder is
            // not marked read-only.
            const SpaceAnswer answer = result.hasValue() ? result.get() : SpaceAnswer{};
            m_availableSpaceInBytes = answer.capacity;
            m_isReadOnly = answer.isReadOnly;
            m_readOnlyFormatName = answer.formatName;
            updateStatusBar();
        });
}

void PaneController::startAvailableSpaceTimer()
{
    m_availableSpaceTimer.start();
}

void PaneController::availableSpaceTimerDidFire()
{
    // The periodic check is left out where it would be wasted or in the way: other providers,
    // read-only disks, a running load, a pane not on screen. An unset visibility callback counts
    // as not on screen.
    if (m_isTornDown || !m_provider->isLocal() || m_isReadOnly || m_loadTask ||
        !(isVisibleOnScreen && isVisibleOnScreen()))
        return;
    const FileSystemProviderPtr provider = m_provider;
    const QString folder = currentPath();
    // A refresh that is still running is not cancelled: both answers are checked against the shown folder.
    Jobs::run(
        this, [provider, folder] { return provider->availableCapacity(folder); },
        [this, providerID = provider->id(), folder](JobResult<std::optional<qint64>>& result) {
            // Compares provider and folder instead of raising the generation, which would make a
            // running refresh drop its answer.
            if (m_isTornDown || m_provider->id() != providerID || currentPath() != folder)
                return;
            const std::optional<qint64> capacity = result.hasValue() ? result.get() : std::nullopt;
            // Most ticks find the same number, and then the status line is not rebuilt.
            if (capacity == m_availableSpaceInBytes)
                return;
            m_availableSpaceInBytes = capacity;
            updateStatusBar();
        });
}

} // namespace Pallesk
