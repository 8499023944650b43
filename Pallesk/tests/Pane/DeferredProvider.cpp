/*
 * Holds folder listings and content-type lookups open until a test answers them by path.
 * contentsOfFolder and contentType each queue a shared Request through waitFor and block their
 * thread until completeListing, failListing or answerContentType fills it in, or cancellation ends
 * the wait. The blocking calls must therefore run on another thread than the one that answers. One
 * mutex guards the queues, the logs, the cancellation count and the capacity, while the public
 * settings are read without it. The other file operations throw at once.
 */
#include "DeferredProvider.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ProviderPath.h"

#include <chrono>

namespace Pallesk::Testing {

DeferredProvider::DeferredProvider(QString id, bool isLocal) : m_id(std::move(id)), m_isLocal(isLocal) {}

DeferredProvider::~DeferredProvider() = default;

bool DeferredProvider::forbidsFiles(const QString& folderPath) const
{
    // Exact string match: an entry for /a does not cover /a/b.
    return forbiddenFolders.contains(folderPath);
}

ListColumnTitles DeferredProvider::listColumnTitles(const QString&) const
{
    auto titles = ListColumnTitles::standard();
    // Assigned even when unset, so the title from standard() never shows through.
    titles.status = statusColumnTitle;
    return titles;
}

bool DeferredProvider::isReadOnly(const QString&)
{
    return readOnly;
}

std::optional<qint64> DeferredProvider::availableCapacity(const QString&)
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

void DeferredProvider::setCapacity(std::optional<qint64> capacity)
{
    std::lock_guard lock(m_mutex);
    m_capacity = capacity;
}

// Ends on an answer or, unless ignoresCancellation is set, on cancellation. Callers tell the two
// apart by request->answered, so an answer wins if both have happened. The request is logged
// before the wait, so one whose token was cancelled beforehand still appears in the log.
void DeferredProvider::waitFor(const RequestPtr& request, QList<RequestPtr>& queue, QStringList& log)
{
    // Registered before the lock is taken: a token that is already cancelled runs the callback at once.
    auto registration = CurrentCancellation::token().onCancel([this, request] {
        std::lock_guard guard(m_mutex);
        request->cancelled = true;
        m_changed.notify_all();
    });
    // Declared after registration and so destroyed first: the mutex is already free when the
    // registration goes away.
    std::unique_lock lock(m_mutex);
    queue.append(request);
    log.append(request->path);
    m_changed.notify_all();
    // Listings and content types share this condition variable, so each waiter rechecks its own
    // request on every wake-up. Changing ignoresCancellation wakes nobody; set it before the
    // request starts.
    m_changed.wait(lock, [&] { return request->answered || (request->cancelled && !ignoresCancellation); });
    queue.removeAll(request);
}

QList<FileItem> DeferredProvider::contentsOfFolder(const QString& path)
{
    auto request = std::make_shared<Request>();
    request->path = path;
    waitFor(request, m_listings, m_listingRequests);
    std::lock_guard lock(m_mutex);
    if (!request->answered) {
        ++m_cancelledListings;
        throw CancellationError();
    }
    if (request->error)
        std::rethrow_exception(request->error);
    return request->items;
}

std::optional<QString> DeferredProvider::contentType(const QString& path)
{
    auto request = std::make_shared<Request>();
    request->path = path;
    waitFor(request, m_contentTypes, m_contentTypeRequests);
    // Read without the lock: waitFor has taken the request out of the queue, so answerContentType
    // can no longer reach it.
    if (!request->answered)
        throw CancellationError();
    return request->type;
}

// Answers the oldest open request for the path, so two waiting listings of /a need two calls. With
// none waiting the items are dropped, not kept for later; wait until pendingListings shows the
// path.
void DeferredProvider::completeListing(const QString& path, const QList<FileItem>& items)
{
    std::lock_guard lock(m_mutex);
    for (const auto& request : m_listings) {
        if (request->path == path && !request->answered) {
            request->items = items;
            request->answered = true;
            break;
        }
    }
    m_changed.notify_all();
}

// contentsOfFolder rethrows the error on its own thread. A null error still counts as an answer
// and ends as an empty listing.
void DeferredProvider::failListing(const QString& path, std::exception_ptr error)
{
    std::lock_guard lock(m_mutex);
    for (const auto& request : m_listings) {
        if (request->path == path && !request->answered) {
            request->error = error;
            request->answered = true;
            break;
        }
    }
    m_changed.notify_all();
}

QStringList DeferredProvider::pendingListings() const
{
    std::lock_guard lock(m_mutex);
    QStringList paths;
    for (const auto& request : m_listings) {
        // A cancelled request stays queued until its thread wakes. It is left out here, unless
        // cancellation is ignored and it still needs an answer.
        if (!request->answered && (!request->cancelled || ignoresCancellation))
            paths.append(request->path);
    }
    return paths;
}

// Includes answered and cancelled requests, in order of arrival and with repeats.
QStringList DeferredProvider::listingRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_listingRequests;
}

int DeferredProvider::cancelledListings() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelledListings;
}

// A nullopt type is an answer too: contentType then returns nullopt instead of throwing.
void DeferredProvider::answerContentType(const QString& path, std::optional<QString> type)
{
    std::lock_guard lock(m_mutex);
    for (const auto& request : m_contentTypes) {
        if (request->path == path && !request->answered) {
            request->type = std::move(type);
            request->answered = true;
            break;
        }
    }
    m_changed.notify_all();
}

QStringList DeferredProvider::pendingContentTypes() const
{
    std::lock_guard lock(m_mutex);
    QStringList paths;
    for (const auto& request : m_contentTypes) {
        if (!request->answered)
            paths.append(request->path);
    }
    return paths;
}

QStringList DeferredProvider::contentTypeRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_contentTypeRequests;
}

FileItem DeferredProvider::item(const QString& path)
{
    throw FileSystemProviderError::notFound(path);
}

FileDetails DeferredProvider::details(const QString& path)
{
    throw FileSystemProviderError::notFound(path);
}

void DeferredProvider::createFolder(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

void DeferredProvider::copyItem(const QString& source, const QString&, const CopyProgressCallback&)
{
    throw FileSystemProviderError::readOnlyDisk(source);
}

void DeferredProvider::moveItem(const QString& source, const QString&, const CopyProgressCallback&)
{
    throw FileSystemProviderError::readOnlyDisk(source);
}

QString DeferredProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

void DeferredProvider::deleteItem(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

FileChunkStream DeferredProvider::readContents(const QString& path)
{
    throw FileSystemProviderError::notFound(path);
}

FileWriterPtr DeferredProvider::makeWriter(const QString& path)
{
    throw FileSystemProviderError::readOnlyDisk(path);
}

FileItem folderItem(const QString& path)
{
    FileItem item;
    item.path = path;
    item.name = ProviderPath::lastComponent(path);
    item.isDirectory = true;
    item.isHidden = item.name.startsWith(u'.');
    return item;
}

FileItem fileItem(const QString& path, std::optional<qint64> size)
{
    FileItem item;
    item.path = path;
    item.name = ProviderPath::lastComponent(path);
    item.isHidden = item.name.startsWith(u'.');
    item.sizeInBytes = size;
    return item;
}

} // namespace Pallesk::Testing
