/*
 * Presents a WebDAV server as a file system by turning its operations into HTTP requests on one
 * shared client. connect hands out a provider only after the base address has answered a PROPFIND
 * with 207. Metadata comes through propfind: lookup asks about a single item, contentsOfFolder
 * streams a listing. Copying, moving and deleting look the item up first, because the address to
 * send depends on whether it is a folder. Copy and move share transfer, which lets a sent request
 * finish despite a cancellation and leaves its callers to tell success, refusal, failure and
 * cancellation apart.
 */
#include "WebDAVFileSystemProvider.h"

#include "CancellationToken.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "ListedItems.h"
#include "ListingProgress.h"
#include "ProviderPath.h"
#include "WebDAVError.h"
#include "WebDAVFileReader.h"
#include "WebDAVFileWriter.h"

namespace Pallesk {

namespace {

const QByteArray xmlContentType = "application/xml; charset=utf-8";

// The bound for an answer about a single item; a listing's bound follows from the item limit
// instead.
constexpr qint64 maximumAnswerSize = 512 * 1024 * 1024;

QString unreadableAnswer()
{
    return QStringLiteral("The server’s answer couldn’t be read.");
}

} // namespace

WebDAVFileSystemProvider::WebDAVFileSystemProvider(QString id, QString displayName, WebDAVClientPtr client)
    : m_id(std::move(id)), m_displayName(std::move(displayName)), m_client(std::move(client))
{}

// The probe comes first because the client is immutable and takes its verdict in the constructor.
// An HttpError from the probe or the check passes through, so a server that can't be reached isn't
// reported as one that speaks no WebDAV.
std::shared_ptr<WebDAVFileSystemProvider>
WebDAVFileSystemProvider::connect(const WebDAVDestination& destination,
                                  const std::optional<QString>& password,
                                  const std::optional<QString>& displayName)
{
    const QUrl url(destination.address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses: a stored address of another scheme must not pick another protocol.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw WebDAVError::invalidAddress(destination.address);
    const bool presetsBasic = WebDAVClient::probe(url);
    auto client = std::make_shared<WebDAVClient>(url, destination.username, password, presetsBasic);
    std::shared_ptr<WebDAVFileSystemProvider> provider(new WebDAVFileSystemProvider(
        destination.providerID(), displayName.value_or(destination.displayName()), client));

    auto check = client->makeRequest("PROPFIND", url, {{"Depth", "0"}, {"Content-Type", xmlContentType}});
    check.body = propfindBody(webDAVStandardProperties);
    const int status = client->statusOf(check);
    // A web server's plain 200 or 405 ends as notWebDAV, and so does a redirection, since none is
    // followed.
    if (status == 207)
        return provider;
    if (status == 401)
        throw WebDAVError::authenticationFailed(destination.host());
    throw WebDAVError::notWebDAV(destination.host());
}

// Returns none in just one case: an item asked for in its file form was answered with a
// redirection, and the caller can ask again in folder form. Otherwise it returns the resources of
// a readable 207 or throws.
std::optional<QList<WebDAVResource>>
WebDAVFileSystemProvider::propfind(const QString& path, bool isFolder, const QByteArray& depth,
                                   const char* properties, const WebDAVMultistatusParser::ResourceSink& sink)
{
    auto request = m_client->makeRequest("PROPFIND", m_client->url(path, isFolder),
                                         {{"Depth", depth}, {"Content-Type", xmlContentType}});
    request.body = propfindBody(properties);
    auto transfer = m_client->start(request);
    const int status = transfer->head().statusCode;
    // Servers commonly redirect a folder's address without the trailing slash to the one with it.
    // This must come before throwForStatus, which makes a 3xx a requestFailed.
    if (!isFolder && status >= 300 && status <= 399)
        return std::nullopt;
    m_client->throwForStatus(status, path);
    // Only a multistatus lists anything: a 200 with a page of its own (a login portal, a proxy that does
    // not pass PROPFIND on) is no listing, and not an empty folder either.
    if (status != 207)
        throw WebDAVError::notWebDAV(m_client->host());
    // Parsed while it arrives, and given up as soon as it can't be read: a long listing costs little more
    // than its items, and a hostile answer no more than the parser's bounds.
    WebDAVMultistatusParser parser(sink);
    const bool lists = depth == "1";
    // The byte bound of a listing also ends an answer full of rows that contentsOfFolder doesn't
    // count, such as repeats.
    const qint64 mostBytes =
        lists ? m_listedItemsLimit * ListingProgress::answerBytesPerItem : maximumAnswerSize;
    qint64 received = 0;
    while (auto piece = transfer->next()) {
        received += piece->size();
        if (received > mostBytes)
            throw lists ? ListingProgress::tooManyItems(path, m_listedItemsLimit)
                        : FileSystemProviderError::operationFailed(path, unreadableAnswer());
        parser.addData(*piece);
        if (parser.hasFailed())
            throw FileSystemProviderError::operationFailed(path, unreadableAnswer());
    }
    // finish can still refuse an answer whose pieces all went through, so its result is checked as
    // well.
    auto resources = parser.finish();
    if (!resources)
        throw FileSystemProviderError::operationFailed(path, unreadableAnswer());
    return resources;
}

// The kind isn't known yet, so the file form is asked first and the folder form after a
// redirection; a folder may thus cost two requests. The root goes straight to the folder form. The
// item carries the path asked for, not the server's href.
WebDAVFileSystemProvider::Lookup WebDAVFileSystemProvider::lookup(const QString& path)
{
    const QString normalized = ProviderPath::normalize(path);
    const bool isRoot = normalized == ProviderPath::root();
    auto resources = propfind(normalized, isRoot, "0", webDAVStandardProperties);
    if (!resources)
        resources = propfind(normalized, true, "0", webDAVStandardProperties);
    if (!resources || resources->isEmpty())
        throw FileSystemProviderError::notFound(normalized);
    return {fileItem(resources->first(), normalized), resources->first()};
}

FileItem WebDAVFileSystemProvider::fileItem(const WebDAVResource& resource, const QString& path) const
{
    FileItem item;
    item.path = path;
    // The root has no name of its own on the server, so it goes by the connection's display name.
    item.name = path == ProviderPath::root() ? m_displayName : ProviderPath::lastComponent(path);
    item.isDirectory = resource.isCollection;
    item.isHidden = item.name.startsWith(QLatin1Char('.'));
    item.modifiedAt = resource.modifiedAt;
    if (!resource.isCollection) {
        item.sizeInBytes = resource.sizeInBytes;
        item.contentType = resource.contentType;
    }
    return item;
}

QList<FileItem> WebDAVFileSystemProvider::contentsOfFolder(const QString& path)
{
    const QString folder = ProviderPath::normalize(path);
    // Each child once, however often the answer names it (in one form or another of its href): the first
    // response wins.
    ListedItems items;
    const QUrl folderUrl = m_client->url(folder, true);
    (void)propfind(folder, true, "1", webDAVStandardProperties, [&](WebDAVResource&& resource) {
        // childPath drops the folder's own row and whatever isn't directly inside it, and append
        // drops repeats. Only rows that pass both count toward the limit.
        const auto itemPath = m_client->childPath(resource.href, folder, folderUrl);
        if (!itemPath || !items.append(fileItem(resource, *itemPath)))
            return;
        // An answer that never ends stops at the bound; a long one shows its count while it arrives.
        if (items.size() > m_listedItemsLimit)
            throw ListingProgress::tooManyItems(folder, m_listedItemsLimit);
        if (items.size() % 1024 == 0)
            ListingProgress::report(items.size());
    });
    return items.take();
}

FileItem WebDAVFileSystemProvider::item(const QString& path)
{
    return lookup(path).item;
}

FileDetails WebDAVFileSystemProvider::details(const QString& path)
{
    const auto found = lookup(path);
    FileDetails details;
    details.item = found.item;
    details.createdAt = found.resource.createdAt;
    // Read from the resource, not the item, because fileItem leaves the content type out for
    // folders.
    if (found.resource.contentType)
        details.additionalAttributes.append({QStringLiteral("Content type"), *found.resource.contentType});
    if (found.resource.etag)
        details.additionalAttributes.append({QStringLiteral("ETag"), *found.resource.etag});
    details.additionalAttributesTitle = QStringLiteral("WebDAV");
    return details;
}

// A check ahead of the request that creates. If it fails for another reason than cancellation, the
// creation goes on and the server's answer decides. The name can still be taken between check and
// request, which is why the callers also turn 405 or 412 into alreadyExists.
void WebDAVFileSystemProvider::refuseTakenName(const QString& path)
{
    std::optional<FileItem> existing;
    try {
        existing = existingItem(path);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return;
    }
    if (existing)
        throw FileSystemProviderError::alreadyExists(path);
}

void WebDAVFileSystemProvider::createFolder(const QString& path)
{
    refuseTakenName(path);
    const int status = m_client->statusOf(m_client->makeRequest("MKCOL", m_client->url(path, true)));
    // MKCOL is answered with 405 where something already exists; throwForStatus would make it a
    // requestFailed.
    if (status == 405)
        throw FileSystemProviderError::alreadyExists(path);
    m_client->throwForStatus(status, path);
}

void WebDAVFileSystemProvider::createEmptyFile(const QString& path)
{
    refuseTakenName(path);
    // "If-None-Match: *" asks the server to store the file only when nothing is at the address,
    // and to answer 412 otherwise. A plain PUT would replace an existing file.
    auto request = m_client->makeRequest(
        "PUT", m_client->url(path, false),
        {{"Content-Type", WebDAVFileWriter::contentTypeOf(path).toUtf8()}, {"If-None-Match", "*"}});
    request.body = QByteArray();
    const int status = m_client->statusOf(request);
    if (status == 412)
        throw FileSystemProviderError::alreadyExists(path);
    m_client->throwForStatus(status, path);
}

// Reports a status code or, when the connection failed, the HttpError, but never both, and leaves
// judging the status to the caller. "Overwrite: F" asks for a 412 instead of replacing what is at
// the destination; "Depth: infinity" takes a folder with all its contents.
WebDAVFileSystemProvider::ServerOutcome WebDAVFileSystemProvider::transfer(const QByteArray& method,
                                                                           const FileItem& source,
                                                                           const QString& destinationPath)
{
    const QUrl destination = m_client->url(destinationPath, source.isDirectory);
    auto request = m_client->makeRequest(method, m_client->url(source.path, source.isDirectory),
                                         {{"Destination", destination.toEncoded(QUrl::FullyEncoded)},
                                          {"Overwrite", "F"},
                                          {"Depth", "infinity"}});
    // The server carries on with a request that left, whatever happens to the job: the request runs to its
    // end, so that what the server did is known.
    const auto job = CurrentCancellation::token();
    ServerOutcome outcome;
    {
        // The job's token is fetched before this scope puts a fresh one in its place; a token
        // fetched inside would not show the job's cancellation.
        CurrentCancellation::Scope uncancelled{CancellationToken()};
        try {
            outcome.statusCode = m_client->statusOf(request);
        } catch (const HttpError&) {
            outcome.failure = std::current_exception();
        }
    }
    outcome.cancelled = job.isCancelled();
    return outcome;
}

// True when nothing is left of the copy. A 404 counts, as there was nothing to delete; a 207
// doesn't, as it lists members that stayed. The fresh token is needed because this also runs after
// the job was cancelled, which would otherwise stop the DELETE too.
bool WebDAVFileSystemProvider::removeCopy(const FileItem& source, const QString& destinationPath)
{
    CurrentCancellation::Scope uncancelled{CancellationToken()};
    try {
        const int status = m_client->statusOf(
            m_client->makeRequest("DELETE", m_client->url(destinationPath, source.isDirectory)));
        return (status >= 200 && status <= 299 && status != 207) || status == 404;
    } catch (const HttpError&) {
        return false;
    }
}

// Examples: a 201 returns; a 201 after a cancellation deletes the copy and throws
// CancellationError; a 207 deletes the partial copy and throws requestFailed(207); a 403 deletes
// nothing and throws permissionDenied.
void WebDAVFileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                        const CopyProgressCallback& progress)
{
    const auto source = lookup(sourcePath).item;
    // Only what this copy made is ever deleted again: nothing may be at the destination before.
    if (existingItem(destinationPath))
        throw FileSystemProviderError::alreadyExists(destinationPath);
    // The last point where a cancellation leaves nothing to undo: once sent, the request runs to
    // its end.
    checkCancelled();
    const auto outcome = transfer("COPY", source, destinationPath);
    // Something took the destination after the check above, and it isn't this copy's. Leaving here
    // matters most after a cancellation, when mayHaveMade would be true and removeCopy would
    // delete it.
    if (outcome.statusCode == 412) {
        if (outcome.cancelled)
            throw CancellationError();
        throw FileSystemProviderError::alreadyExists(destinationPath);
    }
    // A 207 lists members that failed: the copy is not whole.
    const int status = outcome.statusCode.value_or(0);
    const bool copied = status >= 200 && status <= 299 && status != 207;
    if (copied && !outcome.cancelled) {
        if (progress) {
            CopyProgress done;
            // Progress comes once, at the end, because the server does the copying. A folder
            // reports 0 bytes and 0 files, as its contents were never counted.
            done.copiedBytes = source.isDirectory ? 0 : source.sizeInBytes.value_or(0);
            done.copiedFiles = source.isDirectory ? 0 : 1;
            done.currentFileName = source.name;
            progress(done);
        }
        return;
    }
    // Cancelled, failed or cut off: the server may have made the copy, whole or in part. A refusal (3xx,
    // 4xx) comes before the server makes anything.
    const bool mayHaveMade =
        outcome.cancelled || outcome.failure || (status >= 200 && status <= 299) || status >= 500;
    // A failed clean-up is reported ahead of the cancellation or the first failure, because
    // something unwanted may remain at the destination.
    if (mayHaveMade && !removeCopy(source, destinationPath)) {
        throw FileSystemProviderError::operationFailed(
            destinationPath,
            copied
                ? QStringLiteral(
                      "The server finished the copy before it could be stopped, and it couldn’t be "
                      "deleted again.")
                : QStringLiteral("The copy failed on the server, and the part it made couldn’t be deleted."));
    }
    if (outcome.cancelled)
        throw CancellationError();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    // throwForStatus takes a 2xx as success, so a 207 must be thrown before it.
    if (status == 207)
        throw WebDAVError::requestFailed(207);
    m_client->throwForStatus(status, source.path);
}

// Unlike copyItem, this leaves a taken destination to the server's 412, and it deletes nothing
// after a failure: a move that stopped halfway may have left the only copy of an item at the
// destination.
void WebDAVFileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                        const CopyProgressCallback&)
{
    // A move that the server made is reported as made, even when the job was cancelled meanwhile.
    const auto item = lookup(sourcePath).item;
    const auto outcome = transfer("MOVE", item, destinationPath);
    const int status = outcome.statusCode.value_or(0);
    const bool moved = status >= 200 && status <= 299 && status != 207;
    if (moved)
        return;
    if (outcome.cancelled)
        throw CancellationError();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if (status == 412)
        throw FileSystemProviderError::alreadyExists(destinationPath);
    if (status == 207)
        throw WebDAVError::requestFailed(207);
    m_client->throwForStatus(status, item.path);
}

QString WebDAVFileSystemProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("WebDAV servers have no Trash."));
}

void WebDAVFileSystemProvider::deleteItem(const QString& path)
{
    // The lookup tells the item's kind, and with it whether the address takes a trailing slash.
    const auto found = lookup(path).item;
    const int status =
        m_client->statusOf(m_client->makeRequest("DELETE", m_client->url(found.path, found.isDirectory)));
    m_client->throwForStatus(status, path);
}

// No content is requested yet: the reader sends its first GET when next is first called. The size
// found here is the one it plans its ranges by; without one it reads with a single GET.
FileChunkStream WebDAVFileSystemProvider::readContents(const QString& path)
{
    // A download's failures name the file, from its lookup on (the reader's own too).
    FileItem found;
    try {
        found = lookup(path).item;
    } catch (const HttpError& error) {
        throw error.aboutItem(ProviderPath::lastComponent(ProviderPath::normalize(path)));
    }
    if (found.isDirectory)
        throw FileSystemProviderError::operationFailed(path,
                                                       QStringLiteral("Folders can’t be read as files."));
    return std::make_unique<WebDAVFileReader>(m_client, found.path, found.sizeInBytes);
}

FileWriterPtr WebDAVFileSystemProvider::makeWriter(const QString& path)
{
    return std::make_unique<WebDAVFileWriter>(m_client, ProviderPath::normalize(path), std::nullopt);
}

FileWriterPtr WebDAVFileSystemProvider::makeSizedWriter(const QString& path,
                                                        std::optional<qint64> expectedSize)
{
    return std::make_unique<WebDAVFileWriter>(m_client, ProviderPath::normalize(path), expectedSize);
}

// The capacity is optional knowledge, so a failure other than cancellation gives none instead of
// an error, and so does a negative number from the server.
std::optional<qint64> WebDAVFileSystemProvider::availableCapacity(const QString& path)
{
    try {
        const auto resources = propfind(ProviderPath::normalize(path), true, "0", webDAVQuotaProperties);
        if (!resources || resources->isEmpty())
            return std::nullopt;
        const auto available = resources->first().availableBytes;
        return available && *available >= 0 ? available : std::nullopt;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

// Gives the form without a trailing slash for folders too, since no request is made to learn the
// kind.
std::optional<QUrl> WebDAVFileSystemProvider::url(const QString& path) const
{
    return m_client->url(path, false);
}

// None for a folder, whose item carries no content type, and after a failure other than
// cancellation.
std::optional<QString> WebDAVFileSystemProvider::contentType(const QString& path)
{
    try {
        return lookup(path).item.contentType;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Pallesk
