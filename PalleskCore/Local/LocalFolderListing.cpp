#include "LocalFolderListing.h"

#include "DirectoryReader.h"
#include "FileTags.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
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
#include <system_error>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Pallesk::LocalFolderListing {

namespace {

// Names are handed to the threads in blocks of this many; a folder of one block is listed by the caller alone.
constexpr size_t namesPerBlock = 1024;
constexpr size_t maximumThreads = 8;

// A run of names in folder order, and the items made of them.
struct Block {
    QByteArray names;
    std::vector<qsizetype> starts;
    QList<FileItem> items;
};

// The end of text from position on, in text's own buffer: a listed name is the end of its path, so the two
// share one allocation (the buffer is counted as any shared text is; changing either copies first).
QString sharedTail(const QString& text, qsizetype position)
{
    QString::DataPointer tail = text.data_ptr();
    tail.setBegin(tail.data() + position);
    tail.size -= position;
    return QString(std::move(tail));
}

QDateTime dateTimeOf(const statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000, Qt::UTC);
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

    QList<FileItem> takeItems()
    {
        qsizetype count = 0;
        for (const auto& block : m_blocks)
            count += block.items.size();
        if (m_blocks.size() == 1)
            return std::move(m_blocks.front().items);
        QList<FileItem> items;
        items.reserve(count);
        for (auto& block : m_blocks) {
            for (auto& item : block.items)
                items.append(std::move(item));
            block.items = {};
        }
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
        const size_t threads = std::min<size_t>(maximumThreads, std::max(1u, std::thread::hardware_concurrency()));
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
            block.items.reserve(qsizetype(block.starts.size()));
            for (const auto start : block.starts) {
                if (!addItem(block, block.names.constData() + start))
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

    // Adds the item of one entry; an entry gone since the read is left out. False after a failure.
    bool addItem(Block& block, const char* entryName)
    {
        struct statx values {};
        if (::statx(m_directoryFd, entryName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME, &values) != 0) {
            if (errno == ENOENT)
                return true;
            fail(errno);
            return false;
        }
        const bool isLink = S_ISLNK(values.stx_mode);
        const bool isFolder = S_ISDIR(values.stx_mode);
        bool isDirectory = isFolder;
        std::optional<QString> contentType = specialFileType(values.stx_mode);
        if (isLink) {
            struct stat target {};
            const bool resolves = ::fstatat(m_directoryFd, entryName, &target, 0) == 0;
            isDirectory = resolves && S_ISDIR(target.st_mode);
            contentType = resolves ? specialFileType(target.st_mode) : QStringLiteral("inode/symlink");
        }
        const QString entry =
            LocalPath::fromBytes(QByteArray::fromRawData(entryName, qsizetype(std::strlen(entryName))));
        std::optional<qint64> size;
        if (!isFolder)
            size = qint64(values.stx_size);
        auto tags = FileTags::tagsOfLocalEntry(m_directoryFd, m_folderPrefix, entryName);
        const bool isHidden = entry.startsWith(QLatin1Char('.'));
        QString path;
        path.reserve(m_pathPrefix.size() + entry.size());
        path.append(m_pathPrefix).append(entry);
        QString name = sharedTail(path, m_pathPrefix.size());
        block.items.append(FileItem(std::move(path), std::move(name), isDirectory, false, isLink, isHidden, size,
                                    dateTimeOf(values.stx_mtime), std::move(contentType), std::move(tags), std::nullopt,
                                    std::nullopt, std::nullopt, std::nullopt));
        return true;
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
