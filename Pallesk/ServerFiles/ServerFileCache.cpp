#include "ServerFileCache.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ExpectedLengthStream.h"
#include "FileSystemChange.h"
#include "FileSystemProviderError.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MakeProviderError.h"
#include "ProviderPath.h"
#include "TransferError.h"
#include "UniqueFd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <map>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(250);
constexpr int maximumNameBytes = 255;
const QString downloadSuffix = QStringLiteral(".pallesk-download");

QByteArray bytes(const QString& path)
{
    return LocalPath::toBytes(path);
}

[[noreturn]] void throwPosix(int error, const QString& path)
{
    throw posixProviderError(error, path);
}

// Makes the folder and every missing folder above it, each 0700.
void makeFolders(const QString& path)
{
    QString built;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        built += QLatin1Char('/') + part;
        if (::mkdir(bytes(built).constData(), 0700) != 0 && errno != EEXIST)
            throwPosix(errno, built);
    }
}

// The hidden download name: the final name shortened to fit, a tag of its own and the suffix.
QString temporaryName(const QString& name)
{
    const QString tag = QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString shortened = name;
    const auto fixed = 1 + tag.size() + downloadSuffix.size();
    while (!shortened.isEmpty() && bytes(shortened).size() + fixed > maximumNameBytes)
        shortened.chop(shortened.size() >= 2 && shortened.back().isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + shortened + tag + downloadSuffix;
}

void writeAll(int descriptor, const QByteArray& chunk, const QString& path)
{
    qsizetype written = 0;
    while (written < chunk.size()) {
        const ssize_t n = ::write(descriptor, chunk.constData() + written, size_t(chunk.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwPosix(errno, path);
        }
        written += n;
    }
}

// Whether the server's answer for an item tells of the same file as the listing did: equal sizes and dates
// less than a second apart, where both have them (the copy's freshness test, on two items).
bool isSameVersion(const FileItem& listed, const FileItem& current)
{
    if (listed.sizeInBytes && current.sizeInBytes && *listed.sizeInBytes != *current.sizeInBytes)
        return false;
    return !listed.modifiedAt || !current.modifiedAt ||
           std::llabs(listed.modifiedAt->msecsTo(*current.modifiedAt)) < 1000;
}

} // namespace

struct ServerFileCache::Download {
    std::mutex mutex;
    std::condition_variable changed;
    bool isDone = false;
    QString path;
    FileItem item;
    std::exception_ptr error;
    int waiters = 0;
    CancellationToken token;
    int nextProgressID = 0;
    std::map<int, Progress> progress;
};

ServerFileCache& ServerFileCache::shared()
{
    static ServerFileCache cache(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                 QStringLiteral("/Pallesk/Server Files"));
    return cache;
}

ServerFileCache::ServerFileCache(QString rootPath) : m_rootPath(std::move(rootPath)) {}

ServerFileCache::~ServerFileCache()
{
    std::unique_lock lock(m_mutex);
    for (const auto& download : std::as_const(m_downloads))
        download->token.cancel();
    m_downloadEnded.wait(lock, [this] { return m_runningDownloads == 0; });
}

void ServerFileCache::removeAll() const
{
    QDir(m_rootPath).removeRecursively();
}

QString ServerFileCache::localName(const QString& component)
{
    const bool mapped = component.isEmpty() || component == QLatin1String(".") ||
                        component == QLatin1String("..") || component.contains(QChar(0)) ||
                        component.contains(QLatin1Char('/')) || component.startsWith(QLatin1Char('%'));
    if (!mapped)
        return component;
    return QLatin1Char('%') + QString::fromLatin1(component.toUtf8().toPercentEncoding({}, "."));
}

QString ServerFileCache::providerFolder(const FileSystemProvider& provider) const
{
    const QByteArray digest = QCryptographicHash::hash(provider.id().toUtf8(), QCryptographicHash::Sha256);
    return m_rootPath + QLatin1Char('/') + QString::fromLatin1(digest.left(8).toHex());
}

QString ServerFileCache::localPath(const FileItem& item, const FileSystemProvider& provider) const
{
    QString path = item.path;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    QString result = providerFolder(provider);
    for (const QString& component : path.split(QLatin1Char('/')))
        result += QLatin1Char('/') + localName(component);
    return result;
}

bool ServerFileCache::isFresh(const QString& path, const FileItem& item)
{
    struct stat status {};
    if (::stat(bytes(path).constData(), &status) != 0)
        return false;
    if (item.sizeInBytes && qint64(status.st_size) != *item.sizeInBytes)
        return false;
    if (!item.modifiedAt)
        return true;
    const qint64 cachedMilliseconds =
        qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec / 1000000);
    return std::llabs(cachedMilliseconds - item.modifiedAt->toMSecsSinceEpoch()) < 1000;
}

std::optional<QString> ServerFileCache::cachedPath(const FileItem& item,
                                                   const FileSystemProvider& provider) const
{
    const QString path = localPath(item, provider);
    if (isEditing && isEditing(path) && ::access(bytes(path).constData(), F_OK) == 0)
        return path;
    if (isFresh(path, item))
        return path;
    return std::nullopt;
}

bool ServerFileCache::isDownloading(const FileItem& item, const FileSystemProvider& provider) const
{
    const QString key = localPath(item, provider);
    std::lock_guard lock(m_mutex);
    return m_downloads.contains(key);
}

int ServerFileCache::waitingCount(const FileItem& item, const FileSystemProvider& provider) const
{
    const QString key = localPath(item, provider);
    std::shared_ptr<Download> download;
    {
        std::lock_guard lock(m_mutex);
        download = m_downloads.value(key);
    }
    if (!download)
        return 0;
    std::lock_guard lock(download->mutex);
    return download->waiters;
}

QString ServerFileCache::fetch(const FileItem& item, const FileSystemProviderPtr& provider, Progress progress)
{
    return fetchCopy(item, provider, std::move(progress)).path;
}

ServerFileCache::Copy ServerFileCache::fetchCopy(const FileItem& item, const FileSystemProviderPtr& provider,
                                                 Progress progress)
{
    if (auto cached = cachedPath(item, *provider))
        return {*cached, item};
    const QString key = localPath(item, *provider);
    std::shared_ptr<Download> shared;
    int progressID = 0;
    {
        std::lock_guard lock(m_mutex);
        shared = m_downloads.value(key);
        const bool starts = !shared;
        if (starts) {
            shared = std::make_shared<Download>();
            m_downloads.insert(key, shared);
        }
        std::lock_guard downloadLock(shared->mutex);
        ++shared->waiters;
        progressID = shared->nextProgressID++;
        if (progress)
            shared->progress.emplace(progressID, std::move(progress));
        if (starts) {
            ++m_runningDownloads;
            Jobs::startThread(shared->token, [this, shared, key, item, provider] {
                runDownload(shared, key, item, provider);
            });
        }
    }

    // A waiter that is cancelled leaves; the download goes on for the others and stops with the last.
    const CancellationToken token = CurrentCancellation::token();
    const auto wake = token.onCancel([shared] {
        std::lock_guard lock(shared->mutex);
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->isDone || token.isCancelled(); });
    shared->progress.erase(progressID);
    --shared->waiters;
    if (shared->isDone) {
        if (shared->error)
            std::rethrow_exception(shared->error);
        return {shared->path, shared->item};
    }
    const bool wasLast = shared->waiters == 0;
    lock.unlock();
    if (wasLast) {
        shared->token.cancel();
        std::lock_guard cacheLock(m_mutex);
        // A new request for the file starts a download of its own.
        if (m_downloads.value(key) == shared)
            m_downloads.remove(key);
    }
    throw CancellationError();
}

void ServerFileCache::runDownload(const std::shared_ptr<Download>& shared, const QString& key,
                                  const FileItem& item, const FileSystemProviderPtr& provider)
{
    const Progress report = [shared](qint64 received) {
        std::vector<Progress> receivers;
        {
            std::lock_guard lock(shared->mutex);
            for (const auto& [id, callback] : shared->progress)
                receivers.push_back(callback);
        }
        for (const auto& callback : receivers)
            callback(received);
    };
    QString path;
    FileItem current;
    std::exception_ptr error;
    try {
        // The listing the item came from may be older than the file: the download is held to the size the
        // server gives now, and a copy that matches the server needs none.
        current = currentItem(item, *provider);
        if (!isFresh(key, current))
            download(current, *provider, key, report);
        path = key;
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard cacheLock(m_mutex);
        if (m_downloads.value(key) == shared)
            m_downloads.remove(key);
    }
    {
        std::lock_guard lock(shared->mutex);
        shared->isDone = true;
        shared->path = path;
        shared->item = current;
        shared->error = error;
        shared->changed.notify_all();
    }
    // The last use of the cache: its destructor may go on from here.
    std::lock_guard cacheLock(m_mutex);
    --m_runningDownloads;
    m_downloadEnded.notify_all();
}

FileItem ServerFileCache::currentItem(const FileItem& listed, FileSystemProvider& provider)
{
    // The panes list the folder again when the server's item is not the listed one, or is gone.
    const auto folderChanged = [&] {
        const QString folder = ProviderPath::parent(listed.path).value_or(provider.rootPath());
        FileSystemChange{provider.id(), {folder}}.post();
    };
    FileItem current;
    try {
        current = provider.item(listed.path);
    } catch (const FileSystemProviderError& error) {
        if (error.kind() == FileSystemProviderError::Kind::notFound)
            folderChanged();
        throw;
    }
    // The copy's place and the name in messages stay those of the item the user chose.
    current.path = listed.path;
    current.name = listed.name;
    if (!isSameVersion(listed, current))
        folderChanged();
    return current;
}

void ServerFileCache::download(const FileItem& item, FileSystemProvider& provider, const QString& destination,
                               const Progress& progress) const
{
    const int slash = int(destination.lastIndexOf(QLatin1Char('/')));
    const QString folder = destination.left(slash);
    const QString name = destination.mid(slash + 1);
    makeFolders(folder);
    // The mapping keeps every name inside the provider's folder; a link planted in the cache must not lead
    // the copy elsewhere either.
    const auto realFolder = LocalPath::resolved(folder);
    const auto realProviderFolder = LocalPath::resolved(providerFolder(provider));
    if (!realFolder || !realProviderFolder ||
        (*realFolder != *realProviderFolder &&
         !realFolder->startsWith(*realProviderFolder + QLatin1Char('/'))))
        throw FileSystemProviderError::operationFailed(
            item.path, QStringLiteral("Its local copy would lie outside the server-file cache."));

    const QString temporary = folder + QLatin1Char('/') + temporaryName(name);
    UniqueFd descriptor(
        ::open(bytes(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!descriptor.isValid())
        throwPosix(errno, temporary);
    try {
        // A file that ends before the size it had as the download began (cut short by its server, or shrunk
        // during the download) is no copy to open.
        FileChunkStream stream = ExpectedLengthStream::forItem(provider.readContents(item.path), item);
        qint64 received = 0;
        // None yet: the first chunk reports at once (a distant time point would overflow the subtraction).
        std::optional<Clock::time_point> lastReport;
        try {
            while (auto chunk = stream->next()) {
                checkCancelled();
                writeAll(descriptor.get(), *chunk, temporary);
                received += chunk->size();
                if (progress && (!lastReport || Clock::now() - *lastReport >= progressInterval)) {
                    progress(received);
                    lastReport = Clock::now();
                }
            }
        } catch (const TransferError& error) {
            // The rule (or the provider's own reader) speaks of a copy; this download was to open the file.
            if (error.kind() != TransferError::Kind::readEndedEarly)
                throw;
            throw TransferError::openEndedEarly(error.name(), error.receivedBytes(), error.expectedBytes());
        }
        if (progress)
            progress(received);
        // The last waiter may have left during a report: a cancelled download keeps nothing.
        checkCancelled();
        if (::fchmod(descriptor.get(), 0444) != 0)
            throwPosix(errno, temporary);
        if (item.modifiedAt) {
            const qint64 milliseconds = item.modifiedAt->toMSecsSinceEpoch();
            const timespec times[2] = {{0, UTIME_OMIT},
                                       {time_t(milliseconds / 1000), long((milliseconds % 1000) * 1000000)}};
            (void)::futimens(descriptor.get(), times);
        }
        descriptor.reset();
        if (::rename(bytes(temporary).constData(), bytes(destination).constData()) != 0)
            throwPosix(errno, destination);
    } catch (...) {
        descriptor.reset();
        ::unlink(bytes(temporary).constData());
        throw;
    }
}

} // namespace Pallesk
