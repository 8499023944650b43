/*
 * Turns outside changes into navigations of the pane. Watcher, tag search and notifications feed
 * in from different sides: the first two call folderDidChange, which either lists again at once or
 * notes the change for listingDidLand or inlineRenameDidEnd to pick up. Notices of changed folders
 * and unmounts navigate directly. After each applied listing update has to run, as it moves the
 * watcher to the folder now shown and starts or ends the tag search.
 */
#include "PaneFolderWatching.h"

#include "FileSystemChange.h"
#include "FolderWatcher.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "PaneListing.h"
#include "ProviderPath.h"
#include "SharedFolderIndex.h"
#include "TaggedItemsSearch.h"

#include <QDir>

#include <sys/stat.h>

namespace Pallesk {

namespace {

// The userInfo key of "Pallesk.VolumeWillUnmount" that holds the volume's path.
const QString volumePathKey = QStringLiteral("path");

QString homePath()
{
    // An unset and an empty HOME are treated alike. The bytes go through LocalPath, so a home path
    // that is not valid text keeps a usable form.
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QDir::homePath() : LocalPath::fromBytes(home);
}

} // namespace

PaneFolderWatching::PaneFolderWatching(PaneController& pane) : m_pane(pane) {}

PaneFolderWatching::~PaneFolderWatching()
{
    // The observers capture this object but are registered with the pane as their receiver, so the
    // pane's lifetime alone would not end them when this object goes first.
    for (const auto& observer : std::as_const(m_observers))
        QObject::disconnect(observer);
}

void PaneFolderWatching::start()
{
    auto& center = NotificationCenter::shared();
    m_observers.append(
        center.observe(Notifications::fileSystemDidChange, &m_pane,
                       [this](const Notification& notification) { fileSystemDidChange(notification); }));
    m_observers.append(
        center.observe(Notifications::volumeWillUnmount, &m_pane, [this](const Notification& notification) {
            volumeWillUnmount(notification.userInfo.value(volumePathKey).toString());
        }));
}

void PaneFolderWatching::stop()
{
    if (m_folderWatcher)
        m_folderWatcher->stop();
    m_taggedItemsSearch.reset();
    for (const auto& observer : std::as_const(m_observers))
        QObject::disconnect(observer);
    m_observers.clear();
}

void PaneFolderWatching::updateTaggedItemsSearch()
{
    if (!m_pane.isTaggedItemsRoot()) {
        m_taggedItemsSearch.reset();
        return;
    }
    // The unchecked cast relies on the isTaggedItemsRoot test above.
    const QString& tagName = static_cast<const TaggedItemsProvider&>(*m_pane.provider()).tag().name;
    auto* index = SharedFolderIndex::get();
    // update runs after every listing, so a search already following this tag is kept; a new one
    // each time would answer again and could ask for yet another listing.
    if (!index || (m_taggedItemsTagName == tagName && m_taggedItemsSearch))
        return;
    m_taggedItemsSearch = std::make_unique<TaggedItemsSearch>(*index, tagName);
    m_taggedItemsTagName = tagName;
    m_taggedItemsSearch->onUpdate = [this] { folderDidChange(); };
    // The listing shown may have been read before the search's first answer.
    m_taggedItemsSearch->start([this] {
        QStringList listed;
        for (const auto& item : m_pane.listing().items())
            listed.append(item.path);
        // The rows are in display order, so their paths are sorted first; the lists can match only
        // if results() is in ascending order too.
        listed.sort();
        if (listed != m_taggedItemsSearch->results())
            folderDidChange();
    });
}

void PaneFolderWatching::update()
{
    // Comes before the early return, so that going from a tag to a server ends the tag's search as
    // well.
    updateTaggedItemsSearch();
    if (!m_pane.provider()->isLocal() || m_pane.isTaggedItemsRoot()) {
        if (m_folderWatcher)
            m_folderWatcher->stop();
        return;
    }
    if (!m_folderWatcher)
        m_folderWatcher = std::make_unique<FolderWatcher>([this] { folderDidChange(); });
    m_folderWatcher->start(m_pane.currentPath());
}

void PaneFolderWatching::folderDidChange()
{
    if (!m_pane.provider()->isLocal() || m_pane.isTornDown())
        return;
    const QString& current = m_pane.currentPath();
    if (m_pane.isLoading()) {
        // The running listing may have read the folder before this change: list it again once it lands.
        m_changedWhileLoading =
            m_folderWatcher && !m_pane.isTaggedItemsRoot() ? m_folderWatcher->watchedPath() : current;
        return;
    }
    if (m_pane.isRenamingInline && m_pane.isRenamingInline()) {
        m_hasDeferredLiveRefresh = true;
        return;
    }
    // A tag's path is not tested on disk. For a folder that is gone the pane moves up to what is
    // left of its path.
    if (m_pane.isTaggedItemsRoot() || isLocalDirectory(current))
        m_pane.navigate(current, NavigationIntent::liveRefresh());
    else
        m_pane.navigate(nearestExistingFolder(current), NavigationIntent::visit());
}

void PaneFolderWatching::listingDidLand()
{
    // The note is taken out before folderDidChange runs, so one change causes one more listing and
    // a note made during that call is kept.
    const auto changed = std::exchange(m_changedWhileLoading, std::nullopt);
    if (changed && *changed == m_pane.currentPath() && !m_pane.isLoading())
        folderDidChange();
}

void PaneFolderWatching::inlineRenameDidEnd()
{
    if (!m_hasDeferredLiveRefresh)
        return;
    m_hasDeferredLiveRefresh = false;
    m_pane.navigate(m_pane.currentPath(), NavigationIntent::liveRefresh());
}

void PaneFolderWatching::fileSystemDidChange(const Notification& notification)
{
    const auto change = FileSystemChange::from(notification);
    if (!change || change->providerID != m_pane.provider()->id())
        return;
    bool showsChangedFolder = false;
    for (const auto& folder : change->folderPaths) {
        m_pane.listing().forgetColumnListing(folder);
        if (ProviderPath::normalize(folder) == m_pane.currentPath())
            showsChangedFolder = true;
    }
    // While a file search runs, a change to any folder of this provider reloads, whether or not
    // that folder is the one shown.
    if (showsChangedFolder || m_pane.isFileSearchRunning())
        m_pane.navigate(m_pane.currentPath(), NavigationIntent::reload());
}

void PaneFolderWatching::volumeWillUnmount(const QString& volumePath)
{
    const QString& current = m_pane.currentPath();
    if (volumePath.isEmpty() || !dynamic_cast<const LocalFileSystemProvider*>(m_pane.provider().get()))
        return;
    // The added slash keeps siblings apart: for /media/usb, the folder /media/usb/a matches and
    // /media/usb2 does not.
    if (current != volumePath && !current.startsWith(volumePath + u'/'))
        return;
    // Stopped at once, as update moves the watcher only after the home folder's listing has been
    // applied.
    if (m_folderWatcher)
        m_folderWatcher->stop();
    // A preview would hold files of the volume open.
    if (m_pane.closeQuickLook)
        m_pane.closeQuickLook();
    m_pane.navigate(homePath(), NavigationIntent::visit());
}

bool PaneFolderWatching::isLocalDirectory(const QString& path)
{
    struct stat status {};
    // stat follows links, so a link to a folder counts as one; a broken link or any other error
    // gives false.
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString PaneFolderWatching::nearestExistingFolder(const QString& path)
{
    QString candidate = ProviderPath::normalize(path);
    for (;;) {
        // If b was deleted from /home/a/b/c, the loop tests c, then b, and returns /home/a. The
        // topmost path is returned untested, which ends the loop.
        const auto parent = ProviderPath::parent(candidate);
        if (!parent || isLocalDirectory(candidate))
            return candidate;
        candidate = *parent;
    }
}

} // namespace Pallesk
