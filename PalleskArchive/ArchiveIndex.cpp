#include "ArchiveIndex.h"

#include "CancellationToken.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Pallesk {

namespace {

FileItem makeItem(const QString& path, const QString& name, bool isDirectory)
{
    FileItem item;
    item.path = path;
    item.name = name;
    item.isDirectory = isDirectory;
    return item;
}

QString lastComponentOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString parentOf(const QString& path)
{
    const auto slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The hand-over of header batches from the reading thread.
class HeaderBatches {
public:
    static constexpr size_t batchSize = 2048;
    static constexpr size_t batchesAhead = 4;

    // False once the consumer stopped.
    bool push(std::vector<ArchiveReader::Entry> batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < batchesAhead; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    void finish(std::exception_ptr error)
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
        m_changed.notify_all();
    }
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // The next batch; none at the end; the reader's failure is thrown.
    std::optional<std::vector<ArchiveReader::Entry>> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finished || !m_batches.empty(); });
        if (!m_batches.empty()) {
            auto batch = std::move(m_batches.front());
            m_batches.pop_front();
            m_changed.notify_all();
            return batch;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<ArchiveReader::Entry>> m_batches;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

// Stops the reading thread and waits for it, on every way out of the build.
struct JoinOnExit {
    std::thread& thread;
    HeaderBatches& batches;
    ~JoinOnExit()
    {
        batches.stop();
        thread.join();
    }
};

} // namespace

ArchiveIndex ArchiveIndex::read(const QString& archivePath, const std::optional<QString>& passphrase)
{
    // Headers are read (and decompressed) on a thread of their own while this one builds the index, so
    // building costs no time beyond the reading; batches keep the hand-over cheap and the reader at most a
    // few batches ahead.
    auto reader = ArchiveReader::open(archivePath, passphrase);
    HeaderBatches batches;
    const CancellationToken token = CurrentCancellation::token();
    std::thread producer([&] {
        const CurrentCancellation::Scope scope(token);
        try {
            std::vector<ArchiveReader::Entry> batch;
            while (auto entry = reader->nextEntry()) {
                batch.push_back(std::move(*entry));
                if (batch.size() < HeaderBatches::batchSize)
                    continue;
                if (!batches.push(std::move(batch)))
                    return;
                batch.clear();
            }
            if (!batch.empty() && !batches.push(std::move(batch)))
                return;
            batches.finish({});
        } catch (...) {
            batches.finish(std::current_exception());
        }
    });
    const JoinOnExit join{producer, batches};
    ArchiveIndex index;
    while (auto batch = batches.pop()) {
        checkCancelled();
        for (const auto& entry : *batch)
            index.add(entry);
    }
    return index;
}

void ArchiveIndex::add(const ArchiveReader::Entry& entry)
{
    const QString path = u'/' + entry.path;
    const bool isDirectory = entry.kind == ArchiveReader::Entry::Kind::directory;
    registerInParents(path);
    Member member;
    member.item = makeItem(path, lastComponentOf(path), isDirectory);
    member.item.isSymbolicLink = entry.kind == ArchiveReader::Entry::Kind::symbolicLink;
    member.item.isHidden = member.item.name.startsWith(u'.');
    member.item.sizeInBytes = entry.sizeInBytes;
    member.item.modifiedAt = entry.modifiedAt;
    member.mode = entry.mode;
    member.linkDestination = entry.linkDestination;
    member.ordinal = entry.ordinal;
    m_members.insert(path, std::move(member));
    if (entry.isEncrypted && entry.canBeDecrypted)
        m_hasEncryptedEntries = true;
    if (isDirectory && !m_childPaths.contains(path))
        m_childPaths.insert(path, {});
}

void ArchiveIndex::registerInParents(const QString& path)
{
    // A path enters its parent's children when it first appears, so a folder lists a repeated path once.
    if (m_members.contains(path))
        return;
    QString child = path;
    for (;;) {
        const QString parent = parentOf(child);
        m_childPaths[parent].append(child);
        // Members come folder by folder, so the parent is most often the one of the member before.
        if (parent == m_lastRegisteredParent || parent == u"/" || m_members.contains(parent)) {
            m_lastRegisteredParent = parent;
            return;
        }
        m_members.insert(parent, Member{makeItem(parent, lastComponentOf(parent), true), {}, {}, {}});
        child = parent;
    }
}

std::optional<QList<FileItem>> ArchiveIndex::contents(const QString& folderPath) const
{
    const auto found = m_childPaths.constFind(folderPath);
    if (found == m_childPaths.constEnd())
        return std::nullopt;
    QList<FileItem> items;
    items.reserve(found->size());
    for (const auto& childPath : *found) {
        if (const auto* child = member(childPath))
            items.append(child->item);
    }
    return items;
}

const ArchiveIndex::Member* ArchiveIndex::member(const QString& path) const
{
    const auto found = m_members.constFind(path);
    return found == m_members.constEnd() ? nullptr : &*found;
}

std::optional<int> ArchiveIndex::childCount(const QString& folderPath) const
{
    const auto found = m_childPaths.constFind(folderPath);
    if (found == m_childPaths.constEnd())
        return std::nullopt;
    return static_cast<int>(found->size());
}

} // namespace Pallesk
