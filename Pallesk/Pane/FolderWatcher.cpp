/*
 * Watches one local folder and the folders above it through the shared InotifyWatches, and sends
 * the events that matter to changeArrived(). That starts a single-shot timer, whose timeout calls
 * the callback. start() first undoes the previous watch through stop(), which returns the
 * subscriptions and drops a report still waiting, so a change in the old folder is not reported
 * after a switch.
 */
#include "FolderWatcher.h"

#include "InotifyWatches.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "ProviderPath.h"

#include <cstdlib>
#include <memory>
#include <sys/inotify.h>

namespace Pallesk {

namespace {
// Events about a watched ancestor itself: it was deleted, moved or unmounted, or its watch ended.
// An overflow of the queue belongs here too, since the lost events may have included the one that
// mattered.
constexpr std::uint32_t rootChanges = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;
}

FolderWatcher::FolderWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    m_latency.setSingleShot(true);
    m_latency.setInterval(latencyMilliseconds);
    connect(&m_latency, &QTimer::timeout, this, [this] {
        if (m_onChange)
            m_onChange();
    });
}

FolderWatcher::~FolderWatcher()
{
    // The subscribed callbacks capture this, so they must be gone before the object is.
    stop();
}

QString FolderWatcher::resolvedPath(const QString& path)
{
    QString resolved = path;
    // With a null buffer realpath() allocates the result itself, which has to be released with
    // free(). It returns null when the path cannot be resolved, and the given path is then kept.
    const std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(LocalPath::toBytes(path).constData(), nullptr),
                                                                &std::free);
    if (canonical)
        resolved = LocalPath::fromBytes(QByteArray(canonical.get()));
    // The size test keeps the root "/" from becoming empty.
    if (resolved.size() > 1 && resolved.endsWith(u'/'))
        resolved.chop(1);
    return resolved;
}

void FolderWatcher::start(const QString& path)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Compares the path as given, so a link and its target count as different folders.
    if (m_watchedPath == path)
        return;
    stop();
    m_watchedPath = path;
    m_resolvedWatchedPath = resolvedPath(path);
    auto& watches = InotifyWatches::shared();
    m_folderSubscription = watches.subscribe(LocalPath::toBytes(path), [this](const InotifyWatches::Event&) {
        // Every event of the folder's own watch is about the folder or one of its entries.
        changeArrived();
    });
    if (m_folderSubscription != 0)
        watchAncestors(*m_resolvedWatchedPath);
}

void FolderWatcher::watchAncestors(const QString& resolved)
{
    // The folder vanishes from its path also when a folder above it is removed or renamed.
    auto& watches = InotifyWatches::shared();
    QString child = resolved;
    // For /srv/data/in, /srv/data is watched for the entry "in" and /srv for "data", and so on
    // upwards. An ancestor that cannot be subscribed to is passed over and the climb goes on.
    for (auto parent = ProviderPath::parent(child); parent; parent = ProviderPath::parent(child)) {
        const QByteArray name = LocalPath::toBytes(ProviderPath::lastComponent(child));
        const quint64 id = watches.subscribe(LocalPath::toBytes(*parent), [this, name](const InotifyWatches::Event& event) {
            // An ancestor's watch also reports its other entries; comparing the name keeps changes
            // to neighbours from being taken for changes to this folder.
            const bool entryLeft = (event.mask & (IN_MOVED_FROM | IN_DELETE)) && event.name == name;
            if (entryLeft || (event.mask & rootChanges))
                changeArrived();
        });
        if (id != 0)
            m_ancestorSubscriptions.append(id);
        child = *parent;
    }
}

void FolderWatcher::stop()
{
    m_watchedPath.reset();
    m_resolvedWatchedPath.reset();
    m_latency.stop();
    auto& watches = InotifyWatches::shared();
    if (m_folderSubscription != 0)
        watches.unsubscribe(m_folderSubscription);
    m_folderSubscription = 0;
    for (const auto id : std::as_const(m_ancestorSubscriptions))
        watches.unsubscribe(id);
    m_ancestorSubscriptions.clear();
}

void FolderWatcher::changeArrived()
{
    // A running timer is not restarted: changes at 0, 100 and 250 ms give one call at about 300
    // ms. Restarting would put the call off for as long as changes kept coming.
    if (!m_latency.isActive())
        m_latency.start();
}

} // namespace Pallesk
