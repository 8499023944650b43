/*
 * Works out the disk space under each item of a folder and streams reports meanwhile. measure()
 * runs scan(), which lists the folder, fills in sizes still fresh in the cache and hands the
 * remaining subfolders to threads, one TreeWalk per subfolder. Walks and scan() share a
 * ScanControl: walks write running and final totals into it, scan() copies them out for its
 * reports, and cancellation reaches the walks through it. Finished folders go into the Cache,
 * which outlasts a single measurement. Public methods that take a path normalize it first, since
 * cache keys are compared as plain strings.
 */
#include "FolderSizeScanner.h"

#include "CancellationToken.h"
#include "ChannelStream.h"
#include "DirectoryReader.h"
#include "FileSortOrder.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Pallesk {

namespace {

constexpr size_t maximumWalks = 4;
// Measurements are reports of progress; a consumer that falls behind holds the walk after a few.
constexpr size_t measurementsAhead = 4;
// Counted in directory entries: how many a walk visits between two looks at the cancel flag.
constexpr qint64 checkpointInterval = 2000;
constexpr auto reportInterval = std::chrono::milliseconds(250);

// An inode number is unique only within its file system, so the device is part of the key.
struct FileIdentity {
    dev_t deviceID;
    ino_t inode;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
    size_t operator()(const FileIdentity& identity) const noexcept
    {
        return std::hash<quint64>()(quint64(identity.deviceID) * 1000003u ^ quint64(identity.inode));
    }
};

// The shared state of one measurement.
struct ScanControl {
    // Guards every field down to nextWork. It is not recursive, so code that already holds it must
    // not call the methods below.
    std::mutex stateMutex;
    std::condition_variable changed;
    bool isCancelled = false;
    QHash<QString, qint64> sizesByPath;
    // Folders at or inside each walked subfolder that could not be read; -1: the subfolder itself.
    QHash<QString, int> unreadableByPath;
    size_t runningWalks = 0;
    size_t nextWork = 0;

    // Guards only the set of counted files; allocatedSize() takes it without holding stateMutex.
    std::mutex hardLinkMutex;
    std::unordered_set<FileIdentity, FileIdentityHash> countedHardLinkedFiles;

    bool cancelled()
    {
        std::lock_guard lock(stateMutex);
        return isCancelled;
    }

    void cancel()
    {
        std::lock_guard lock(stateMutex);
        isCancelled = true;
        changed.notify_all();
    }

    // Replaces the earlier value, so a walk can store a growing total and then its final one. A
    // count of 0 adds no entry to unreadableByPath.
    void store(const QString& path, qint64 size, int unreadableFolders = 0)
    {
        std::lock_guard lock(stateMutex);
        sizesByPath.insert(path, size);
        if (unreadableFolders != 0)
            unreadableByPath.insert(path, unreadableFolders);
    }

    void storeUnreadable(const QString& path)
    {
        std::lock_guard lock(stateMutex);
        unreadableByPath.insert(path, -1);
    }

    QHash<QString, qint64> sizes()
    {
        std::lock_guard lock(stateMutex);
        return sizesByPath;
    }
};

// Bytes the item occupies on disk; a file with several links counts only the first time it is met.
qint64 allocatedSize(const struct stat& status, ScanControl& control)
{
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes. A sparse file therefore counts less than its length.
    const qint64 size = qint64(status.st_blocks) * 512;
    if (status.st_nlink < 2 || S_ISDIR(status.st_mode))
        return size;
    std::lock_guard lock(control.hardLinkMutex);
    // insert() tells whether the identity is new. With links in two subfolders, the walk that gets
    // here first adds the bytes and the other adds 0.
    return control.countedHardLinkedFiles.insert({status.st_dev, status.st_ino}).second ? size : 0;
}

void sortBySize(QList<FolderSizes::Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.sizeInBytes != b.sizeInBytes)
            return a.sizeInBytes > b.sizeInBytes;
        return compareNames(a.name, b.name) < 0;
    });
}

// Decodes the stored count: -1 marks the entry itself unreadable and counts as 1 folder, while 3
// leaves it readable with 3 unreadable folders inside.
void applyUnreadable(FolderSizes::Entry& entry, int unreadable)
{
    entry.isUnreadable = unreadable < 0;
    entry.unreadableFolderCount = unreadable < 0 ? 1 : unreadable;
}

// A folder that could not be opened for a reason other than being gone meanwhile.
bool isUnreadableFolderError(int error)
{
    return error != ENOENT && error != ENOTDIR;
}

// Works on its own copy of the list, so scan() can apply newer sizes to the same starting entries
// each time. An entry without a stored size keeps the one it had, and the order is made anew
// because sizes have changed.
QList<FolderSizes::Entry> applySizes(QList<FolderSizes::Entry> entries, const QHash<QString, qint64>& sizes,
                                     const QHash<QString, int>& unreadable)
{
    for (auto& entry : entries) {
        const auto found = sizes.constFind(entry.path);
        if (found != sizes.constEnd())
            entry.sizeInBytes = found.value();
        if (const auto missing = unreadable.constFind(entry.path); missing != unreadable.constEnd())
            applyUnreadable(entry, *missing);
    }
    sortBySize(entries);
    return entries;
}

// The items directly inside the folder; an unreadable folder has none (and isUnreadable says so).
QList<FolderSizes::Entry> listEntries(const QString& folder, ScanControl& control, bool* isUnreadable)
{
    QList<FolderSizes::Entry> entries;
    // Without O_NOFOLLOW, so the measured folder may itself be reached through a link; the
    // subfolders in TreeWalk may not.
    UniqueFd fd(::open(LocalPath::toBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStatus {};
    if (!fd || ::fstat(fd.get(), &folderStatus) != 0) {
        *isUnreadable = isUnreadableFolderError(errno);
        return entries;
    }
    DirectoryReader reader(std::move(fd));
    while (const dirent* entry = reader.next()) {
        const auto name = LocalPath::fromBytes(QByteArray(entry->d_name));
        FolderSizes::Entry sized{ProviderPath::join(folder, name), name, false, 0, std::nullopt};
        struct stat status {};
        // An item whose status cannot be read stays in the list, but not as a folder, so it is
        // never walked.
        if (::fstatat(reader.fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(status.st_mode)) {
                // The root of another mounted file system is not part of this folder's space.
                if (status.st_dev != folderStatus.st_dev)
                    continue;
                sized.isFolder = true;
            } else {
                sized.sizeInBytes = allocatedSize(status, control);
            }
        }
        entries.append(std::move(sized));
    }
    return entries;
}

// The blocking depth-first walk of one subfolder of the measured folder.
class TreeWalk {
public:
    TreeWalk(QString root, ScanControl& control, FolderSizeScanner::Cache& cache)
        : m_root(std::move(root)), m_control(control), m_cache(cache)
    {}

    void run()
    {
        // O_NOFOLLOW keeps the walk out of a link that took the folder's place after it was
        // listed.
        UniqueFd fd(
            ::open(LocalPath::toBytes(m_root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!fd || ::fstat(fd.get(), &status) != 0) {
            if (isUnreadableFolderError(errno))
                m_control.storeUnreadable(m_root);
            return;
        }
        m_device = status.st_dev;
        try {
            const auto walked = walk(std::move(fd), m_root);
            m_finished.insert(m_root, walked);
            m_control.store(m_root, walked.sizeInBytes, walked.unreadableFolderCount);
        } catch (const Stopped&) {
            // Folders finished so far stay cached; the root is not.
        }
        // Reached after a stop as well. All folders of the walk get the same time, taken at its
        // end, and become visible to other walks only now.
        m_cache.remember(m_finished, m_cache.clock());
    }

private:
    struct Stopped {};

    // Called for each entry at any depth. At every 2000th it stops a cancelled walk by throwing
    // through all levels of recursion, else it publishes the running total. A walk over 4500
    // entries does this at 2000 and 4000.
    void visit()
    {
        ++m_visited;
        if (m_visited % checkpointInterval != 0)
            return;
        if (m_control.cancelled())
            throw Stopped();
        m_control.store(m_root, m_counted);
    }

    using Walked = FolderSizeScanner::Cache::Walked;

    // Answers the total of one folder with everything below it. Only items that are not folders
    // add bytes; the blocks of the folders themselves are left out. Each level keeps its
    // descriptor open while it descends, because children are opened relative to it.
    Walked walk(UniqueFd fd, const QString& path)
    {
        DirectoryReader reader(std::move(fd));
        Walked walked;
        // A folder whose entries cannot be looked at (read but no search permission) counts once.
        bool hidesEntries = false;
        while (const dirent* entry = reader.next()) {
            visit();
            struct stat status {};
            if (::fstatat(reader.fd(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                // Other failures, such as an entry deleted since it was read, are passed over
                // without a mark.
                hidesEntries = hidesEntries || errno == EACCES;
                continue;
            }
            if (!S_ISDIR(status.st_mode)) {
                const qint64 itemSize = allocatedSize(status, m_control);
                walked.sizeInBytes += itemSize;
                // walked is the total of this folder alone, m_counted that of the whole walk so
                // far, which visit() publishes.
                m_counted += itemSize;
                continue;
            }
            if (status.st_dev != m_device)
                continue;
            const auto childPath = ProviderPath::join(path, LocalPath::fromBytes(QByteArray(entry->d_name)));
            // A reused measurement is not put into m_finished, so it keeps its original time and
            // its age is not reset.
            if (const auto cached = m_cache.freshMeasure(childPath)) {
                walked.sizeInBytes += cached->sizeInBytes;
                walked.unreadableFolderCount += cached->unreadableFolderCount;
                m_counted += cached->sizeInBytes;
                continue;
            }
            UniqueFd child(
                ::openat(reader.fd(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child) {
                // An unreadable folder is not remembered: it is tried again next time.
                if (isUnreadableFolderError(errno))
                    ++walked.unreadableFolderCount;
                continue;
            }
            const Walked childWalked = walk(std::move(child), childPath);
            m_finished.insert(childPath, childWalked);
            // m_counted is left alone here: the nested walk has already added these bytes.
            walked.sizeInBytes += childWalked.sizeInBytes;
            walked.unreadableFolderCount += childWalked.unreadableFolderCount;
        }
        if (hidesEntries)
            ++walked.unreadableFolderCount;
        return walked;
    }

    QString m_root;
    ScanControl& m_control;
    FolderSizeScanner::Cache& m_cache;
    // The file system of the walk's root, set by run() before walk() compares folders with it.
    dev_t m_device = 0;
    qint64 m_visited = 0;
    qint64 m_counted = 0;
    // Only folders walked to their end, so what is remembered after a stop is never a partial
    // total.
    QHash<QString, Walked> m_finished;
};

// Starts the walks of the work list, at most four at a time; the caller joins the threads.
std::vector<std::thread> measureChildren(const std::vector<QString>& work, ScanControl& control,
                                         FolderSizeScanner::Cache& cache)
{
    // The threads use the work list, the control and the cache by reference, so they must be
    // joined before any of these goes away.
    const auto walker = [&] {
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard lock(control.stateMutex);
                // The first walks start regardless; later ones only while the measurement goes on.
                if (control.nextWork >= work.size() ||
                    (control.nextWork >= maximumWalks && control.isCancelled))
                    break;
                // Taken under the lock, so no two threads get the same folder. With 10 folders,
                // indexes 0 to 3 go first and whichever thread finishes takes 4.
                index = control.nextWork++;
            }
            // Runs without the lock, which the walk takes itself to store sizes.
            TreeWalk(work[index], control, cache).run();
        }
        std::lock_guard lock(control.stateMutex);
        --control.runningWalks;
        control.changed.notify_all();
    };
    const size_t count = std::min(maximumWalks, work.size());
    // Set before the first thread starts, since each one counts itself down when it ends.
    control.runningWalks = count;
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t i = 0; i < count; ++i)
        threads.emplace_back(walker);
    return threads;
}

void scan(const QString& folder, FolderSizeScanner::Cache& cache, ChannelSink<FolderSizes>& sink)
{
    // The cancel handler shares ownership, so the state lives as long as the handler does.
    auto control = std::make_shared<ScanControl>();
    auto onCancel = CurrentCancellation::token().onCancel([control] { control->cancel(); });

    bool isUnreadable = false;
    auto entries = listEntries(folder, *control, &isUnreadable);
    std::vector<QString> work;
    for (auto& entry : entries) {
        if (!entry.isFolder)
            continue;
        if (const auto cached = cache.freshMeasure(entry.path)) {
            entry.sizeInBytes = cached->sizeInBytes;
            entry.unreadableFolderCount = cached->unreadableFolderCount;
        } else {
            work.push_back(entry.path);
        }
    }
    sortBySize(entries);
    // Nothing to walk: the first report is already the complete one. An unreadable folder always
    // ends here, as its list is empty, so the other reports need not pass isUnreadable.
    if (work.empty()) {
        sink.yield(FolderSizes{folder, entries, true, isUnreadable});
        return;
    }
    // A refused report cancels, yet up to four walks still start below. One that visits fewer than
    // 2000 entries never reaches a checkpoint, so it finishes and its sizes are cached.
    if (!sink.yield(FolderSizes{folder, entries, false}))
        control->cancel();

    auto walks = measureChildren(work, *control, cache);
    std::unique_lock lock(control->stateMutex);
    auto deadline = std::chrono::steady_clock::now() + reportInterval;
    while (control->runningWalks > 0) {
        // True means that all walks have ended, false that a report is due. A cancellation does
        // not end the wait, as the walks must wind down first.
        if (control->changed.wait_until(lock, deadline, [&] { return control->runningWalks == 0; }))
            break;
        if (!control->isCancelled) {
            // Copied under the lock and delivered without it: yield() may wait for a slow
            // consumer, and the walks need the lock to store their sizes.
            const auto sizes = control->sizesByPath;
            const auto unreadable = control->unreadableByPath;
            lock.unlock();
            const bool delivered =
                sink.yield(FolderSizes{folder, applySizes(entries, sizes, unreadable), false});
            lock.lock();
            // The flag is set directly because the lock is held again; cancel() would lock it a
            // second time and hang.
            if (!delivered)
                control->isCancelled = true;
        }
        // Counted from the end of the delivery: if that took 400 ms, the next report is still a
        // full 250 ms away.
        deadline = std::chrono::steady_clock::now() + reportInterval;
    }
    const bool cancelled = control->isCancelled;
    const auto sizes = control->sizesByPath;
    const auto unreadable = control->unreadableByPath;
    lock.unlock();
    // Comes before the cancelled return too, since destroying a thread that was not joined
    // terminates the program.
    for (auto& walk : walks)
        walk.join();
    // A cancelled measurement ends without a complete report.
    if (cancelled)
        return;
    sink.yield(FolderSizes{folder, applySizes(entries, sizes, unreadable), true});
}

} // namespace

// The age must be below the window: with 30 seconds, a size measured at 100 is reused until just
// before 130, and a window of 0 reuses nothing. The clock runs with the mutex held, so it must not
// call back into the cache. Stale entries stay until they are replaced or invalidated.
std::optional<FolderSizeScanner::Cache::Measured>
FolderSizeScanner::Cache::freshMeasure(const QString& path) const
{
    std::lock_guard lock(mutex);
    const auto found = measuredFolderSizes.constFind(path);
    if (found == measuredFolderSizes.constEnd() || clock() - found->measuredAt >= freshnessInSeconds)
        return std::nullopt;
    return *found;
}

std::optional<qint64> FolderSizeScanner::Cache::freshSize(const QString& path) const
{
    // freshMeasure() takes the mutex, so it must not be held here.
    const auto measured = freshMeasure(path);
    return measured ? std::optional<qint64>(measured->sizeInBytes) : std::nullopt;
}

void FolderSizeScanner::Cache::remember(const QHash<QString, Walked>& sizes, double time)
{
    std::lock_guard lock(mutex);
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it)
        measuredFolderSizes.insert(it.key(), Measured{it->sizeInBytes, time, it->unreadableFolderCount});
}

FolderSizeScanner::FolderSizeScanner(double freshnessInSeconds, Clock clock)
    : m_freshnessInSeconds(freshnessInSeconds), m_cache(std::make_shared<Cache>())
{
    m_cache->freshnessInSeconds = freshnessInSeconds;
    // An empty function selects the boot clock.
    m_cache->clock = clock ? std::move(clock) : Clock(&FolderSizeScanner::bootTimeSeconds);
}

double FolderSizeScanner::bootTimeSeconds()
{
    // Starts at zero, so a failed call reads as 0. For 12 s and 500000000 ns the answer is 12.5.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

PullStreamPtr<FolderSizes> FolderSizeScanner::measure(const QString& folderPath)
{
    // Captures the cache rather than the scanner, so a running measurement does not depend on the
    // scanner's lifetime.
    return ChannelStream<FolderSizes>::start(measurementsAhead,
                                             [cache = m_cache, folderPath](ChannelSink<FolderSizes>& sink) {
                                                 scan(ProviderPath::normalize(folderPath), *cache, sink);
                                             });
}

void FolderSizeScanner::invalidate(const QString& path)
{
    const auto canonical = ProviderPath::normalize(path);
    // The closing slash keeps siblings apart: "/a/b/" matches "/a/b/c" but not "/a/bc". The root
    // already ends in one, and "//" would match no key.
    const auto prefix = canonical == QStringLiteral("/") ? canonical : canonical + QLatin1Char('/');
    // Folders above go as well, because their totals include this one.
    const auto ancestors = ProviderPath::ancestorPaths(canonical);
    std::lock_guard lock(m_cache->mutex);
    m_cache->measuredFolderSizes.removeIf(
        [&](const auto& entry) { return entry.key().startsWith(prefix) || ancestors.contains(entry.key()); });
}

std::optional<qint64> FolderSizeScanner::freshSize(const QString& path) const
{
    return m_cache->freshSize(ProviderPath::normalize(path));
}

} // namespace Pallesk
