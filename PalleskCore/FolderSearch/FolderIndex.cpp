/*
 * Keeps the folder records current from the main thread while the disk work runs in jobs. A saved
 * copy is loaded first, and crawls then replace the records whole, each arming a timer for the
 * next one when it ends. Between crawls, reported folders and mount points that came or went are
 * read again, one job at a time under a shared lock. Jobs capture shared pointers and copies, not
 * the index itself, and their results return to callbacks that emit changed() and schedule a save.
 * A folder reread during a crawl is noted and read once more when the crawl ends, so older crawl
 * records can't outlast newer ones.
 */
#include "FolderIndex.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemChange.h"
#include "FolderIndexFile.h"
#include "FolderIndexWalk.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "ProviderPath.h"
#include "SearchedFileSystems.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace Pallesk {

namespace {

// The calling thread's disk reads wait for every other reader (the kernel's idle class).
void useIdleIoPriority()
{
    // The C library has no wrapper for this call, so the kernel's own numbers are spelled out.
    // With an id of 0 the setting applies to the calling thread alone, which is why it is made
    // from inside the crawl's thread. The result is ignored, as a crawl at normal priority is
    // still correct.
    constexpr int whoProcess = 1;
    constexpr int classIdle = 3;
    constexpr int classShift = 13;
    (void)::syscall(SYS_ioprio_set, whoProcess, 0, classIdle << classShift);
}

SearchedFileSystems::Rules currentRules()
{
    return SearchedFileSystems::Rules(SearchedFileSystems::currentMounts(), true);
}

QStringList normalizedRoots(const std::optional<QStringList>& roots)
{
    // An absent list and an empty one differ: absent selects the default, while an empty list
    // stays empty and indexes nothing.
    if (!roots)
        return QStandardPaths::isTestModeEnabled() ? QStringList() : QStringList{QStringLiteral("/")};
    QStringList normalized;
    for (const auto& root : *roots)
        normalized.append(ProviderPath::normalize(root));
    normalized.removeDuplicates();
    return normalized;
}

// Whether the index covers the folder: below one of the roots with no hidden folder on the way, outside the
// system folders, on a mount that a walk from that root enters.
bool isIndexed(const QString& folder, const QStringList& roots, const QList<MountTableEntry>& mounts,
               const SearchedFileSystems::Rules& rules)
{
    return std::any_of(roots.begin(), roots.end(), [&](const QString& root) {
        if (!ProviderPath::isSameOrDescendant(folder, root))
            return false;
        // Only the names below the root are checked for a leading dot, so a root may itself be
        // hidden. With root "/home/ann/.config", the folder "/home/ann/.config/app" leaves just
        // "app" and passes, while with root "/home" it leaves "ann", ".config", "app" and is
        // refused.
        const QStringList below = ProviderPath::components(folder).mid(ProviderPath::components(root).size());
        if (std::any_of(below.begin(), below.end(), [](const QString& name) { return name.startsWith('.'); }))
            return false;
        const QByteArray bytes = LocalPath::toBytes(folder);
        for (const auto& system : {"/proc", "/sys", "/dev"}) {
            if (ProviderPath::isSameOrDescendant(folder, QLatin1String(system)))
                return false;
        }
        const auto mount = MountTable::holding(mounts, bytes);
        // The mount point and the root both lie on the way to the folder, so the longer one is
        // deeper. With root "/home" (5 bytes), a folder held by the mount "/" (1 byte) crosses no
        // mount below the root and is covered. One held by "/home/ann/usb" (13 bytes) does cross
        // one, so the rules decide.
        if (!mount || mount->mountPoint.size() <= LocalPath::toBytes(root).size())
            return true;
        return rules.entersMountPoint(mount->mountPoint);
    });
}

// Reads the folders again, one after another; answers whether the records changed.
bool rereadFoldersNow(FolderIndexContents& contents, const QStringList& folders)
{
    const auto rules = currentRules();
    bool changed = false;
    for (const auto& folder : folders) {
        checkCancelled();
        const auto listed = FolderIndexWalk::readFolder(LocalPath::toBytes(folder), rules);
        FolderIndexRecords below;
        if (listed) {
            QStringList listedFolders;
            for (const auto& [path, record] : *listed) {
                if (record.isFolder)
                    listedFolders.append(path);
            }
            // Asked before replaceFolder puts the new folders into the records, as afterwards each
            // of them would count as known and its contents would never be walked. Known folders
            // are not walked, which keeps a reread small.
            const auto known = contents.knownFolders(listedFolders);
            for (const auto& path : listedFolders) {
                if (!known.contains(path))
                    FolderIndexWalk::addTree(LocalPath::toBytes(path), rules, below);
            }
        }
        // The call stands before "|| changed" because the other order would skip the replacement
        // once a folder had changed. The same holds wherever results are gathered this way.
        changed = contents.replaceFolder(folder, listed, below) || changed;
    }
    return changed;
}

} // namespace

FolderIndex::FolderIndex(Options options, QObject* parent)
    : QObject(parent), m_roots(normalizedRoots(options.roots)), m_now(std::move(options.now)),
      m_refreshInterval(options.refreshInterval), m_contents(std::make_shared<FolderIndexContents>()),
      m_rereadLock(std::make_shared<std::mutex>())
{
    const QString cacheFolder = options.cacheFolder.isEmpty()
                                    ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                    : options.cacheFolder;
    m_savedPath = cacheFolder + QStringLiteral("/Pallesk/Folder Index");
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    // Single shot, because crawlEnded arms it again. The interval therefore runs from the end of
    // one crawl to the start of the next, however long a crawl takes.
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &FolderIndex::crawl);
    m_save.setSingleShot(true);
    m_save.setInterval(options.saveDelay);
    connect(&m_save, &QTimer::timeout, this, [this] {
        Jobs::run(
            this,
            [contents = m_contents, roots = m_roots, path = m_savedPath, now = m_now] {
                FolderIndexFile::save(path, {now(), roots, contents->snapshot()});
            },
            [](JobResult<void>& result) {
                if (!result.hasValue() && !result.isCancelled())
                    qWarning("%s", qPrintable(result.errorText()));
            });
    });
}

FolderIndex::~FolderIndex()
{
    // The crawl's thread holds its own share of the contents and could walk on without the index,
    // so it is told to stop.
    if (m_cancelCrawl)
        m_cancelCrawl();
}

void FolderIndex::start()
{
    if (m_started)
        return;
    m_started = true;
    Jobs::run(
        this, [path = m_savedPath] { return FolderIndexFile::load(path); },
        [this](JobResult<std::optional<FolderIndexFile::Saved>>& result) {
            auto saved = result.hasValue() ? std::move(result.get()) : std::nullopt;
            // A copy that failed to load counts as none. The roots are compared as lists, so the
            // same roots in another order also lead to a crawl.
            if (!saved || saved->roots != m_roots) {
                crawl();
                return;
            }
            const auto age = std::chrono::milliseconds(saved->savedAt.msecsTo(m_now()));
            if (m_contents->replace(std::move(saved->records)))
                Q_EMIT changed();
            // A negative age means the clock was set back since the save, so the date says nothing
            // and a crawl starts. Otherwise the timer gets what is left: with an interval of 60
            // minutes, a copy saved 40 minutes ago is crawled again in 20. An outdated copy has
            // already been put in place and serves during the crawl.
            if (age < std::chrono::milliseconds(0) || age >= m_refreshInterval)
                crawl();
            else
                m_refresh.start(m_refreshInterval - age);
        });
}

void FolderIndex::crawl()
{
    if (m_crawlRunning) {
        m_crawlAgain = true;
        return;
    }
    m_refresh.stop();
    m_crawlRunning = true;
    // Must come before the job starts, so that any reread finishing after the walk has begun is
    // noted.
    m_contents->beginCrawl();
    auto work = [contents = m_contents, roots = m_roots, path = m_savedPath, now = m_now] {
        useIdleIoPriority();
        const auto rules = currentRules();
        FolderIndexFile::Saved saved{{}, roots, {}};
        for (const auto& root : roots)
            FolderIndexWalk::addTree(LocalPath::toBytes(root), rules, saved.records);
        // A cancelled crawl ends here at the latest, before incomplete records could overwrite the
        // saved copy or the contents.
        checkCancelled();
        saved.savedAt = now();
        try {
            FolderIndexFile::save(path, saved);
        } catch (const Error& error) {
            // The records still serve; the next crawl saves them again.
            qWarning("%s", qPrintable(error.description()));
        }
        const bool changed = contents->replace(std::move(saved.records));
        // endCrawl has to follow replace. If the noting stopped first, a reread landing between
        // the two would be overwritten by the crawl's older records and nobody would know to
        // repeat it.
        return std::pair{changed, contents->endCrawl()};
    };
    const JobHandle job = Jobs::runOnThread(this, std::move(work), [this](auto& result) {
        m_crawlRunning = false;
        m_cancelCrawl = nullptr;
        if (result.hasValue())
            crawlEnded(result.get().first, result.get().second);
        else
            crawlEnded(false, m_contents->endCrawl());
    });
    m_cancelCrawl = [job] { job.cancel(); };
}

void FolderIndex::crawlEnded(bool changed, const QStringList& replacedMeanwhile)
{
    if (changed)
        recordsChanged();
    if (!replacedMeanwhile.isEmpty())
        rereadFolders(replacedMeanwhile);
    // The flag is cleared as it is read, so one further crawl answers however many requests came
    // in during the last one.
    if (std::exchange(m_crawlAgain, false))
        crawl();
    else
        m_refresh.start(m_refreshInterval);
    Q_EMIT crawlFinished();
}

void FolderIndex::recordsChanged()
{
    Q_EMIT changed();
}

void FolderIndex::saveSoon()
{
    // A running timer is left alone. Restarting it on each change would let a steady stream of
    // changes put the save off without end.
    if (!m_save.isActive())
        m_save.start();
}

void FolderIndex::rereadFolders(const QStringList& folders, std::function<void()> done)
{
    Jobs::run(
        this,
        [folders, contents = m_contents, lock = m_rereadLock, roots = m_roots]() -> bool {
            // Held from reading the disk to replacing the records. Without it, two jobs could list
            // the same folder and the older listing could be stored last.
            std::lock_guard serial(*lock);
            const auto mounts = MountTable::current();
            const auto rules = currentRules();
            QStringList indexed;
            for (const auto& folder : folders) {
                const QString path = ProviderPath::normalize(folder);
                if (path.startsWith('/') && isIndexed(path, roots, mounts, rules))
                    indexed.append(path);
            }
            indexed.removeDuplicates();
            return rereadFoldersNow(*contents, indexed);
        },
        [this, done = std::move(done)](JobResult<bool>& result) {
            if (result.hasValue() && result.get()) {
                saveSoon();
                recordsChanged();
            }
            // Runs after the signal, and also when the job gave no result, so a caller waiting for
            // it is not left hanging.
            if (done)
                done();
        });
}

void FolderIndex::rereadTrees(const QStringList& folders)
{
    Jobs::run(
        this,
        [folders, contents = m_contents, lock = m_rereadLock, roots = m_roots]() -> bool {
            std::lock_guard serial(*lock);
            const auto mounts = MountTable::current();
            const auto rules = currentRules();
            bool changed = false;
            for (const auto& folder : folders) {
                // Folders outside the roots are passed over, whereas one inside a root that is not
                // covered reaches replaceTree without records, which removes it and everything
                // below it.
                const bool inRoot = std::any_of(roots.begin(), roots.end(), [&](const QString& root) {
                    return ProviderPath::isSameOrDescendant(folder, root);
                });
                if (!inRoot)
                    continue;
                const auto parent = ProviderPath::parent(folder);
                // A root is covered by definition. Any other folder needs an indexed parent and
                // rules that enter the folder itself, since isIndexed on the parent says nothing
                // about a mount starting here.
                const bool covered =
                    roots.contains(folder) || (parent && isIndexed(*parent, roots, mounts, rules) &&
                                               rules.entersMountPoint(LocalPath::toBytes(folder)));
                std::optional<FolderIndexRecords> below;
                if (covered) {
                    below.emplace();
                    FolderIndexWalk::addTree(LocalPath::toBytes(folder), rules, *below);
                }
                changed = contents->replaceTree(folder, below) || changed;
            }
            return changed;
        },
        [this](JobResult<bool>& result) {
            if (result.hasValue() && result.get()) {
                saveSoon();
                recordsChanged();
            }
        });
}

void FolderIndex::followFileSystemChanges()
{
    NotificationCenter::shared().observe(Notifications::fileSystemDidChange, this,
                                         [this](const Notification& notification) {
                                             const auto change = FileSystemChange::from(notification);
                                             if (change && change->providerID == QLatin1String("local"))
                                                 rereadFolders(change->folderPaths.values());
                                         });
}

void FolderIndex::follow(MountTableWatcher& watcher)
{
    // A watcher that has not started yet compares its first report with the table as it is now.
    for (const auto& entry : watcher.isRunning() ? watcher.entries() : MountTable::current())
        m_mountPoints.insert(entry.mountPoint);
    connect(&watcher, &MountTableWatcher::mountsChanged, this, [this](const QList<MountTableEntry>& entries) {
        QSet<QByteArray> points;
        for (const auto& entry : entries)
            points.insert(entry.mountPoint);
        QStringList changedPoints;
        // The points in just one of the two sets: going from "/" and "/a" to "/" and "/b" yields
        // "/b", which came, and "/a", which went.
        for (const auto& point : (points - m_mountPoints) + (m_mountPoints - points))
            changedPoints.append(LocalPath::fromBytes(point));
        m_mountPoints = points;
        if (!changedPoints.isEmpty())
            rereadTrees(changedPoints);
    });
}

} // namespace Pallesk
