#include "LocalFolderListing.h"

#include "DirectoryReader.h"
#include "FileTags.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ParallelShares.h"
#include "ProviderPath.h"
#include "SpecialFileType.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace Pallesk::LocalFolderListing {

namespace {

// Names are handed to the threads in blocks of this many; a folder of one block is listed by the caller
// alone.
constexpr size_t namesPerBlock = 1024;
constexpr size_t maximumThreads = 8;

// Blocks are made into items by threads of this many blocks each at least.
constexpr size_t blocksPerShare = 4;

// What the lookup of one entry found: the entry's item is made of it once the whole folder is read, straight
// into the answer, so that a large folder never holds its items twice.
struct Found {
    qsizetype nameStart = 0;
    std::optional<qint64> size;
    qint64 modifiedMSecs = 0;
    std::optional<QString> contentType;
    QList<FileTag> tags;
    bool isDirectory = false;
    bool isLink = false;
};

// A run of names in folder order, and what their lookups found.
struct Block {
    QByteArray names;
    std::vector<qsizetype> starts;
    std::vector<Found> found;
    // The place of the block's first item in the answer.
    qsizetype offset = 0;
};

// length characters of text from position on, in text's own buffer (counted as any shared text is; changing
// the part copies it first). A null character must follow the part in the buffer, as one ends every text.
QString sharedPart(const QString& text, qsizetype position, qsizetype length)
{
    QString::DataPointer part = text.data_ptr();
    part.setBegin(part.data() + position);
    part.size = length;
    return QString(std::move(part));
}

void appendName(QString& text, const char* name, qsizetype length)
{
    const bool ascii = std::all_of(name, name + length, [](char byte) { return (byte & 0x80) == 0; });
    if (ascii)
        text.append(QLatin1StringView(name, length));
    else
        text.append(LocalPath::fromBytes(QByteArray::fromRawData(name, length)));
}

qint64 millisecondsOf(const statx_timestamp& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// The listing under way: the blocks read so far, handed out in order to the threads that make their items.
class Listing {
public:
    Listing(int directoryFd, const QString& folder)
        : m_directoryFd(directoryFd), m_folderPrefix(LocalPath::toBytes(folder)), m_pathPrefix(folder)
    {
        if (!m_folderPrefix.endsWith('/'))
            m_folderPrefix.append('/');
        if (!m_pathPrefix.endsWith(QLatin1Char('/')))
            m_pathPrefix.append(QLatin1Char('/'));
    }

    // Reads every name, starting helper threads as blocks fill, and makes items until every block is done.
    void run(DirectoryReader& reader)
    {
        try {
            readNames(reader);
        } catch (...) {
            endReading();
            throw;
        }
        endReading();
        work();
        m_helpers.clear();
    }

    [[nodiscard]] int failure() const { return m_failure.load(); }

    // Makes the items of every block in place in one list, several blocks at once.
    QList<FileItem> takeItems()
    {
        qsizetype count = 0;
        for (auto& block : m_blocks) {
            block.offset = count;
            count += qsizetype(block.found.size());
        }
        QList<FileItem> items(count);
        FileItem* const target = items.data();
        ParallelShares::run(ParallelShares::split(m_blocks.size(), blocksPerShare),
                            [&](ParallelShares::Share share) {
                                for (size_t index = share.begin; index < share.end; ++index)
                                    makeItems(m_blocks[index], target + m_blocks[index].offset);
                            });
        return items;
    }

private:
    void readNames(DirectoryReader& reader)
    {
        Block current;
        while (const dirent* entry = reader.next()) {
            current.starts.push_back(current.names.size());
            current.names.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
            if (current.starts.size() == namesPerBlock) {
                hand(std::move(current), true);
                current = Block();
            }
        }
        if (!current.starts.empty())
            hand(std::move(current), false);
    }

    // Lets the threads finish once no block is left.
    void endReading()
    {
        {
            std::lock_guard lock(m_mutex);
            m_allRead = true;
        }
        m_ready.notify_all();
    }

    // Queues a block; one read while more names follow may start a helper (the caller makes items too once
    // every name is read, so a folder of one block needs none).
    void hand(Block block, bool moreFollow)
    {
        {
            std::lock_guard lock(m_mutex);
            m_blocks.push_back(std::move(block));
        }
        m_ready.notify_one();
        if (!moreFollow)
            return;
        const size_t threads =
            std::min<size_t>(maximumThreads, std::max(1u, std::thread::hardware_concurrency()));
        if (m_helpers.size() + 1 >= threads)
            return;
        try {
            m_helpers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No further thread: those running, and the caller, make the items.
        }
    }

    // Takes blocks until none is left and every name has been read.
    void work()
    {
        for (;;) {
            Block* block = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return m_next < m_blocks.size() || m_allRead; });
                if (m_next == m_blocks.size())
                    return;
                block = &m_blocks[m_next++];
            }
            if (m_failure.load(std::memory_order_relaxed) == 0)
                fill(*block);
        }
    }

    void fill(Block& block)
    {
        try {
            block.found.reserve(block.starts.size());
            for (const auto start : block.starts) {
                if (!lookUp(block, start))
                    return;
            }
        } catch (const std::bad_alloc&) {
            // Helper threads must not throw: the failure is reported for the folder.
            fail(ENOMEM);
        }
    }

    void fail(int error)
    {
        int none = 0;
        m_failure.compare_exchange_strong(none, error);
    }

    // Looks up one entry; an entry gone since the read is left out. False after a failure.
    bool lookUp(Block& block, qsizetype nameStart)
    {
        const char* entryName = block.names.constData() + nameStart;
        struct statx values {};
        if (::statx(m_directoryFd, entryName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME, &values) != 0) {
            if (errno == ENOENT)
                return true;
            fail(errno);
            return false;
        }
        Found found;
        found.nameStart = nameStart;
        found.isLink = S_ISLNK(values.stx_mode);
        const bool isFolder = S_ISDIR(values.stx_mode);
        found.isDirectory = isFolder;
        found.contentType = specialFileType(values.stx_mode);
        if (found.isLink) {
            struct stat target {};
            const bool resolves = ::fstatat(m_directoryFd, entryName, &target, 0) == 0;
            found.isDirectory = resolves && S_ISDIR(target.st_mode);
            found.contentType = resolves ? specialFileType(target.st_mode) : QStringLiteral("inode/symlink");
        }
        if (!isFolder)
            found.size = qint64(values.stx_size);
        found.modifiedMSecs = millisecondsOf(values.stx_mtime);
        found.tags = FileTags::tagsOfLocalEntry(m_directoryFd, m_folderPrefix, entryName);
        block.found.push_back(std::move(found));
        return true;
    }

    // Makes the block's items at target. Their paths, and the names that end them, are parts of one text
    // (one allocation for the block instead of one per item).
    void makeItems(Block& block, FileItem* target) const
    {
        QString text;
        text.reserve(qsizetype(block.found.size()) * (m_pathPrefix.size() + 1) + block.names.size());
        std::vector<std::pair<qsizetype, qsizetype>> paths;
        paths.reserve(block.found.size());
        for (const auto& found : block.found) {
            const qsizetype start = text.size();
            const char* name = block.names.constData() + found.nameStart;
            text.append(m_pathPrefix);
            appendName(text, name, qsizetype(std::strlen(name)));
            paths.emplace_back(start, text.size() - start);
            text.append(QChar(u'\0'));
        }
        for (size_t index = 0; index < block.found.size(); ++index) {
            Found& found = block.found[index];
            const auto [start, length] = paths[index];
            QString name = sharedPart(text, start + m_pathPrefix.size(), length - m_pathPrefix.size());
            const bool isHidden = name.startsWith(QLatin1Char('.'));
            target[index] = FileItem(sharedPart(text, start, length), std::move(name), found.isDirectory,
                                     false, found.isLink, isHidden, found.size,
                                     QDateTime::fromMSecsSinceEpoch(found.modifiedMSecs, Qt::UTC),
                                     std::move(found.contentType), std::move(found.tags), std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt);
        }
        block.found = {};
    }

    const int m_directoryFd;
    QByteArray m_folderPrefix;
    QString m_pathPrefix;

    std::mutex m_mutex;
    std::condition_variable m_ready;
    // A deque keeps the blocks in place while more are added.
    std::deque<Block> m_blocks;
    size_t m_next = 0;
    bool m_allRead = false;
    std::atomic<int> m_failure{0};
    // Last, so that they are joined before anything they use goes.
    std::vector<std::jthread> m_helpers;
};

} // namespace

QList<FileItem> list(const QString& path, const QString& folder)
{
    UniqueFd fd(::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        throw posixProviderError(errno, path);
    DirectoryReader reader(std::move(fd));
    if (!reader.isOpen())
        throw posixProviderError(reader.error(), path);
    Listing listing(reader.fd(), folder);
    listing.run(reader);
    if (reader.error() != 0)
        throw posixProviderError(reader.error(), path);
    if (const int error = listing.failure())
        throw posixProviderError(error, path);
    return listing.takeItems();
}

} // namespace Pallesk::LocalFolderListing
