#include "ArchiveIndex.h"

#include "ArchiveBatchQueue.h"
#include "CancellationToken.h"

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

// Runs a stage of the pipeline on a thread of its own; on every way out of the build its queues are stopped
// and the thread joined.
class StageThread {
public:
    template <class Work>
    StageThread(const CancellationToken& token, Work work)
        : m_thread([token, work = std::move(work)] {
              const CurrentCancellation::Scope scope(token);
              work();
          })
    {}
    ~StageThread() { m_thread.join(); }
    StageThread(const StageThread&) = delete;
    StageThread& operator=(const StageThread&) = delete;

private:
    std::thread m_thread;
};

template <class Queue> struct StopOnExit {
    Queue& queue;
    ~StopOnExit() { queue.stop(); }
};

} // namespace

ArchiveIndex ArchiveIndex::read(const QString& archivePath, const std::optional<QString>& passphrase)
{
    // Three stages, each on its own thread, so that the whole costs about what reading the headers costs:
    // libarchive reads (and decompresses) headers; the next stage cleans their names and makes the items
    // (ordinals counted as ArchiveReader::nextEntry counts them); this thread files them into the index.
    // Batches keep the hand-overs cheap and each stage at most a few batches ahead.
    auto reader = ArchiveReader::open(archivePath, passphrase);
    const CancellationToken token = CurrentCancellation::token();
    ArchiveBatchQueue<ArchiveReader::Header> headers;
    ArchiveBatchQueue<Prepared> prepared;
    const StageThread reading(token, [&] {
        try {
            std::vector<ArchiveReader::Header> batch;
            while (auto header = reader->nextHeader()) {
                batch.push_back(std::move(*header));
                if (batch.size() < ArchiveBatchQueue<ArchiveReader::Header>::batchSize)
                    continue;
                if (!headers.push(std::move(batch)))
                    return;
                batch.clear();
            }
            if (!batch.empty() && !headers.push(std::move(batch)))
                return;
            headers.finish({});
        } catch (...) {
            headers.finish(std::current_exception());
        }
    });
    const StopOnExit<ArchiveBatchQueue<ArchiveReader::Header>> stopReading{headers};
    const StageThread preparing(token, [&] {
        const StopOnExit<ArchiveBatchQueue<ArchiveReader::Header>> stopUpstream{headers};
        try {
            qint64 ordinal = 0;
            while (auto batch = headers.pop()) {
                std::vector<Prepared> items;
                items.reserve(batch->size());
                for (const auto& header : *batch) {
                    auto entry = ArchiveReader::entryOf(header);
                    if (!entry)
                        continue;
                    entry->ordinal = ordinal++;
                    items.push_back(prepare(*entry));
                }
                if (!prepared.push(std::move(items)))
                    return;
            }
            prepared.finish({});
        } catch (...) {
            prepared.finish(std::current_exception());
        }
    });
    const StopOnExit<ArchiveBatchQueue<Prepared>> stopPreparing{prepared};
    ArchiveIndex index;
    while (auto batch = prepared.pop()) {
        checkCancelled();
        for (auto& item : *batch)
            index.addPrepared(std::move(item));
    }
    index.m_lastChildren = nullptr;
    return index;
}

ArchiveIndex::Prepared ArchiveIndex::prepare(const ArchiveReader::Entry& entry)
{
    Prepared prepared;
    const QString path = u'/' + entry.path;
    prepared.isDirectory = entry.kind == ArchiveReader::Entry::Kind::directory;
    prepared.isEncrypted = entry.isEncrypted && entry.canBeDecrypted;
    prepared.parent = parentOf(path);
    Member& member = prepared.member;
    member.item = makeItem(path, lastComponentOf(path), prepared.isDirectory);
    member.item.isSymbolicLink = entry.kind == ArchiveReader::Entry::Kind::symbolicLink;
    member.item.isHidden = member.item.name.startsWith(u'.');
    member.item.sizeInBytes = entry.sizeInBytes;
    member.item.modifiedAt = entry.modifiedAt;
    member.mode = entry.mode;
    member.linkDestination = entry.linkDestination;
    member.ordinal = entry.ordinal;
    return prepared;
}

void ArchiveIndex::add(const ArchiveReader::Entry& entry)
{
    addPrepared(prepare(entry));
    m_lastChildren = nullptr;
}

void ArchiveIndex::addPrepared(Prepared prepared)
{
    const QString path = prepared.member.item.path;
    const qsizetype before = m_members.size();
    qsizetype& place = m_members[path];
    if (m_members.size() != before) {
        place = qsizetype(m_storage.size());
        m_storage.push_back(std::move(prepared.member));
        registerInParents(path, prepared.parent);
    } else {
        m_storage[size_t(place)] = std::move(prepared.member);
    }
    if (prepared.isEncrypted)
        m_hasEncryptedEntries = true;
    if (prepared.isDirectory && !m_childPaths.contains(path))
        m_childPaths.insert(path, {});
}

void ArchiveIndex::registerInParents(const QString& path, const QString& pathParent)
{
    // A path enters its parent's children when it first appears (the only time this runs for it), so a
    // folder lists a repeated path once. Members come folder by folder, so the parent is most often the one
    // of the member before: its child list is kept at hand while no new folder moved the table.
    if (m_lastChildren && pathParent == m_lastRegisteredParent &&
        m_childPaths.size() == m_childPathsSizeThen) {
        m_lastChildren->append(path);
        return;
    }
    QString child = path;
    QString parent = pathParent;
    for (;;) {
        auto& children = m_childPaths[parent];
        children.append(child);
        if (child == path) {
            m_lastChildren = &children;
            m_childPathsSizeThen = m_childPaths.size();
        }
        if (parent == m_lastRegisteredParent || parent == u"/" || m_members.contains(parent)) {
            m_lastRegisteredParent = parent;
            if (child != path)
                m_lastChildren = nullptr;
            return;
        }
        m_members.insert(parent, qsizetype(m_storage.size()));
        m_storage.push_back(Member{makeItem(parent, lastComponentOf(parent), true), {}, {}, {}});
        child = parent;
        parent = parentOf(child);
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
    return found == m_members.constEnd() ? nullptr : &m_storage[size_t(*found)];
}

std::optional<int> ArchiveIndex::childCount(const QString& folderPath) const
{
    const auto found = m_childPaths.constFind(folderPath);
    if (found == m_childPaths.constEnd())
        return std::nullopt;
    return static_cast<int>(found->size());
}

} // namespace Pallesk
