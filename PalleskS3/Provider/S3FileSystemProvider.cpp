/*
 * Presents S3 buckets and keys as a tree of folders and files: the first path component is the
 * bucket, the rest is the key, and a folder is whatever has keys below it. Calls split their path
 * with bucketAndKey, talk to the server through the shared S3Client, and mostly run inside
 * mappedFor, which turns S3's errors into provider errors naming the path. Listings go page by
 * page through followedToken until no token is left. Copies look at the destination before
 * writing, so that a copy cut short can tell its own objects from older ones. Folder deletes list
 * the keys first, then send them in batches on background tasks.
 */
#include "S3FileSystemProvider.h"

#include "AWSCredentialProvider.h"
#include "AWSServiceEndpoints.h"
#include "AWSSigner.h"
#include "CancellationToken.h"
#include "ChannelStream.h"
#include "FileNaming.h"
#include "FileSystemProviderError.h"
#include "HttpError.h"
#include "HttpSession.h"
#include "LeftTemporaryStore.h"
#include "ListedItems.h"
#include "ListingProgress.h"
#include "ProviderPath.h"
#include "S3BackgroundTask.h"
#include "S3Client.h"
#include "S3CopiedObjects.h"
#include "S3Dates.h"
#include "S3DistinctKeys.h"
#include "S3Error.h"
#include "S3FileReader.h"
#include "S3FileWriter.h"
#include "S3ListingPages.h"
#include "S3XMLElement.h"

#include <QCryptographicHash>
#include <QMimeDatabase>
#include <QSet>

#include <deque>

namespace Pallesk {

namespace {

// The most keys S3 takes in one DeleteObjects request; a longer list has to pass through batches
// first.
constexpr int batchDeleteLimit = 1000;
// Bounds the bucket listing that connect makes when no bucket is set; rootItems lists without it.
// When it runs out, connect names the host that didn't answer instead of passing on the bare
// timeout.
constexpr std::chrono::seconds bucketListTimeoutAtConnect{15};

const QString unreadableListing = QStringLiteral("S3 sent a listing Pallesk couldn’t read.");

// The kind is checked before the status, so an S3Error of another kind can't match through its
// status number.
bool isRequestFailure(const S3Error& error, int status)
{
    return error.kind() == S3Error::Kind::requestFailed && error.statusCode() == status;
}

// Looks at the code S3 gives in its error document, which tells apart failures that share a
// status: BucketAlreadyExists and BucketAlreadyOwnedByYou both come as 409.
bool hasCode(const S3Error& error, const char* code)
{
    return error.kind() == S3Error::Kind::requestFailed && error.code() == QString::fromLatin1(code);
}

// Runs work; its failure leaves mapped for the path.
template <class Work> auto mappedFor(const QString& path, Work&& work)
{
    try {
        return work();
    } catch (...) {
        // Has to stay inside the handler, where current_exception still holds the failure. The
        // deduced return type lets one wrapper serve lookups that give a result and deletes that
        // give none.
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), path));
    }
}

// The caller decides about hidden: folder listings pass true for a name that begins with a dot,
// while buckets, the root and search results pass false.
FileItem folderItem(const QString& path, const QString& name, bool hidden)
{
    FileItem item;
    item.path = path;
    item.name = name;
    item.isDirectory = true;
    item.isHidden = hidden;
    return item;
}

// Fills the row from the listing entry alone, so a large folder needs no HEAD per file. The
// content type isn't set here; headObject reads it from the answer's header.
FileItem fileItem(const QString& bucket, const S3FileSystemProvider::ObjectEntry& entry, bool hidden)
{
    FileItem item;
    item.path = S3FileSystemProvider::providerPath(bucket, entry.key);
    item.name = S3FileSystemProvider::itemName(entry.key);
    item.isHidden = hidden;
    item.sizeInBytes = entry.sizeInBytes;
    item.modifiedAt = entry.modifiedAt;
    return item;
}

// The destination keys a copy finds before it starts, or none when it may not look: a copy that can't tell
// what was there removes nothing when cut short.
std::optional<QSet<QString>> keysBefore(const std::function<QSet<QString>()>& look)
{
    try {
        return look();
    } catch (const CancellationError&) {
        // Cancellation has to end the copy itself. Taken as "couldn't look", it would let a copy
        // start that has already been called off.
        throw;
    } catch (...) {
        // No set differs from an empty one: empty says that nothing was there, so what the copy
        // writes is new, while nullopt says that nobody knows.
        return std::nullopt;
    }
}

// Cuts in list order, and mid clips the last piece: 2500 items give batches of 1000, 1000 and 500.
// An empty list gives no batches, and so no request.
template <class T> QList<QList<T>> batches(const QList<T>& items)
{
    QList<QList<T>> result;
    for (qsizetype start = 0; start < items.size(); start += batchDeleteLimit)
        result.append(items.mid(start, batchDeleteLimit));
    return result;
}

} // namespace

// MARK: Record and paths

const QString S3FileSystemProvider::uploadPagePrefix = QStringLiteral(".pallesk/upload-pages/");
// Stands in wherever contentTypeForKey finds no better type, and is the type sent with folder
// markers.
const QString S3FileSystemProvider::genericContentType = QStringLiteral("application/octet-stream");

// Tells whether a key survives the way into a provider path and back. One trailing slash may go,
// as it marks a folder. The split keeps empty segments, so for "a//b" the check also sees the
// empty one in the middle, which bucketAndKey would drop, making the path name the key "a/b"
// instead.
bool S3FileSystemProvider::isRoundTrippingKey(QString key)
{
    if (key.endsWith(u'/'))
        key.chop(1);
    // The key "/" ends up empty here; its provider path would be that of the bucket itself.
    if (key.isEmpty())
        return false;
    const QStringList segments = key.split(u'/');
    return std::all_of(segments.begin(), segments.end(), FileNaming::isUsableListedName);
}

// m_rootPath reads pinnedBucket and m_pinnedBucket moves from it, so m_rootPath has to be declared
// first in the class: members are initialised in the order of their declaration, not in the order
// written here.
S3FileSystemProvider::S3FileSystemProvider(QString id, QString displayName, std::shared_ptr<S3Client> client,
                                           std::optional<QString> pinnedBucket, QString newBucketRegion,
                                           S3Limits limits)
    : m_id(std::move(id)), m_displayName(std::move(displayName)),
      m_rootPath(pinnedBucket ? providerPath(*pinnedBucket, {}) : ProviderPath::root()),
      m_client(std::move(client)), m_pinnedBucket(std::move(pinnedBucket)),
      m_newBucketRegion(std::move(newBucketRegion)), m_limits(limits)
{}

// The way back from providerPath: "/photos/2024/a.jpg" gives the bucket "photos" and the key
// "2024/a.jpg", "/photos" gives an empty key, and the root gives no bucket. The key comes without
// a trailing slash, so callers add one when they mean what lies below it.
S3FileSystemProvider::Bucket S3FileSystemProvider::bucketAndKey(const QString& path)
{
    QStringList components = ProviderPath::normalize(path).split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty())
        return {std::nullopt, {}};
    const QString bucket = components.takeFirst();
    return {bucket, components.join(u'/')};
}

// Trailing slashes of the key are dropped, so the folder marker "a/b/" and the object "a/b" share
// one path. An empty key gives the path of the bucket.
QString S3FileSystemProvider::providerPath(const QString& bucket, const QString& key)
{
    qsizetype keyLength = key.size();
    while (keyLength > 0 && key[keyLength - 1] == u'/')
        --keyLength;
    // Made at its exact size: a listing holds one per row.
    QString path;
    // For the bucket "photos" and the key "a/b/", shortened to 3 characters, this is 1 + 6 + 1 + 3
    // = 11, the length of "/photos/a/b".
    path.reserve(1 + bucket.size() + (keyLength > 0 ? 1 + keyLength : 0));
    path.append(u'/').append(bucket);
    if (keyLength > 0)
        path.append(u'/').append(QStringView(key).first(keyLength));
    return path;
}

// For "2024/trip/" the end moves from 10 back to 9, the slash before it is found at 4, and the 4
// characters from 5 on give "trip". Without a slash lastIndexOf gives -1, so the name starts at 0.
QString S3FileSystemProvider::itemName(const QString& keyOrPath)
{
    // The last non-empty component.
    qsizetype end = keyOrPath.size();
    while (end > 0 && keyOrPath[end - 1] == u'/')
        --end;
    // With nothing but slashes, end is 0 and the search starts from -1, which Qt takes as the last
    // character. That result goes unused, as the next line then returns an empty string.
    const qsizetype start = keyOrPath.lastIndexOf(u'/', end - 1) + 1;
    return end > 0 ? QStringView(keyOrPath).sliced(start, end - start).toString() : QString();
}

// Rethrows the error to learn its type. The order of the cases matters: 403 and 404 say what is
// wrong with the path and go first, then come failures worth another try, then errors reported
// inside a 200.
std::exception_ptr S3FileSystemProvider::providerError(std::exception_ptr error, const QString& path)
{
    try {
        std::rethrow_exception(error);
    } catch (const S3Error& s3) {
        if (isRequestFailure(s3, 403))
            return std::make_exception_ptr(FileSystemProviderError::permissionDenied(path));
        if (isRequestFailure(s3, 404))
            return std::make_exception_ptr(FileSystemProviderError::notFound(path));
        // Often the answer to a HEAD, which has no body to say more.
        if (s3.isRetryable())
            return std::make_exception_ptr(
                FileSystemProviderError::operationFailed(path, serverFailureReason(s3)));
        // A 200 whose document says the request failed after all: its status says nothing, its code and
        // message are S3's words.
        if (s3.isInsideSuccess()) {
            const QString code = s3.code().value_or(QStringLiteral("no code"));
            return std::make_exception_ptr(
                FileSystemProviderError::operationFailed(
                    path, QStringLiteral("The server took the request, then reported that it failed."))
                    .withDetails(s3.message() ? code + QStringLiteral(": ") + *s3.message() : code));
        }
    } catch (...) {
    }
    // Reached by whatever isn't an S3Error and by an S3Error that no case took. It goes back as it
    // came, so an error that already names its path passes through a second mapping unchanged.
    return error;
}

QString S3FileSystemProvider::serverFailureReason(const S3Error& error)
{
    // What an error document inside a 200 says is named by its code, as the status says nothing.
    const QString cause = error.isInsideSuccess() ? error.code().value_or(QString())
                                                  : QStringLiteral("HTTP %1").arg(error.statusCode());
    // 503 is how S3 asks for fewer requests; inside a 200 the same state shows only in the code
    // SlowDown. A plain 503 thus reads "too busy … (HTTP 503)", while a 500 takes the general text
    // below with "HTTP 500".
    if (error.statusCode() == 503 || (error.isInsideSuccess() && error.code() == u"SlowDown"))
        return QStringLiteral("The server is too busy to carry out the request (%1). Try again in a few "
                              "minutes.")
            .arg(cause);
    return QStringLiteral("The server couldn’t carry out the request (%1). Try again later; if it keeps "
                          "failing, the service may be having trouble.")
        .arg(cause);
}

// MARK: Connecting and the bucket list

std::shared_ptr<S3FileSystemProvider>
S3FileSystemProvider::connect(const S3Destination& destination, const std::optional<QString>& secretAccessKey,
                              const std::optional<QString>& displayName, const QString& configFilePath,
                              const QString& credentialsFilePath, ConnectOptions options)
{
    const auto settings = destination.resolve(secretAccessKey, configFilePath, credentialsFilePath);
    AWSCredentialProvider::Services services;
    services.session =
        options.credentialSession ? options.credentialSession : std::make_shared<HttpSession>();
    // The credentials are fetched once right after this, before a client exists, so that a failure
    // to get them ends the connect ahead of any request to S3.
    auto credentials =
        std::make_shared<AWSCredentialProvider>(settings.credentialSource, std::move(services));
    (void)credentials->credentials();
    auto client = std::make_shared<S3Client>(std::move(credentials), settings.region, settings.endpoint,
                                             AWSServiceEndpoints::standard().domain);
    client->setRetries(options.retries);
    // The provider is built before the connection is proved, because the checks below use its own
    // listPage and listBuckets. When they throw, the caller never gets it.
    auto provider = std::make_shared<S3FileSystemProvider>(
        destination.providerID(), displayName.value_or(destination.title()), std::move(client),
        destination.bucket, settings.region, options.limits);
    // A set bucket is tested with a listing of at most one key, which needs no right to list the
    // account's buckets. An empty bucket passes, as only an error counts.
    if (destination.bucket) {
        (void)provider->listPage(*destination.bucket, {}, QStringLiteral("/"), 1, std::nullopt);
    } else {
        // Without a set bucket, an empty bucket list counts as a failed connect rather than as an
        // empty root.
        try {
            if (provider->listBuckets(bucketListTimeoutAtConnect).isEmpty())
                throw S3Error::noBucketsVisible();
        } catch (const HttpError& error) {
            // Only a timeout gets the message about an unanswered bucket list; other connection
            // failures leave as they are.
            if (error.kind() != HttpError::Kind::timedOut)
                throw;
            const QString host = settings.endpoint ? settings.endpoint->host(QUrl::FullyEncoded) : QString();
            throw S3Error::bucketListUnanswered(host.isEmpty() ? QStringLiteral("Amazon S3") : host);
        }
    }
    // What copies cut short had to leave on this server goes now (on a thread of its own), where it is still
    // as they wrote it.
    const std::weak_ptr<S3FileSystemProvider> weak = provider;
    // The callback holds the provider weakly, so it doesn't keep it alive by itself. Once the lock
    // succeeds, self keeps the provider for as long as this one leftover is being removed.
    LeftTemporaryStore::shared().removeLeftoversInBackground(provider, [weak](const LeftTemporary& left) {
        if (const auto self = weak.lock())
            self->removeLeftObjects(left);
    });
    return provider;
}

// Removes what a copy cut short left below left.path. The checks in the loop must all let an
// object through before it goes: its place in the key order, the keys to keep and its date. A path
// without a bucket or a key is ignored.
void S3FileSystemProvider::removeLeftObjects(const LeftTemporary& left)
{
    mappedFor(left.path, [&] {
        const auto [bucket, key] = bucketAndKey(left.path);
        if (!bucket || key.isEmpty())
            return;
        const QString prefix = key + u'/';
        // Compared as UTF-8 bytes, the order in which S3 lists keys. QString compares UTF-16
        // units, which differs beyond the basic plane: U+FF5E sorts after U+1F600 in UTF-16 but
        // before it in UTF-8.
        const QByteArray last = left.lastKey.toUtf8();
        const QSet<QString> kept(left.keptKeys.begin(), left.keptKeys.end());
        QList<ObjectVersion> objects;
        for (const ObjectEntry& entry : listAllObjects(*bucket, prefix)) {
            // With the last key "b.txt" and "a.txt" among the kept ones, "a.txt" stays because it
            // is kept, "c.txt" stays because it sorts later, and "b.txt" goes on to the date
            // check.
            const QString relative = entry.key.mid(prefix.size());
            // Written by the copy (in the range it sent, not there before) and not changed since.
            if (relative.toUtf8() > last || kept.contains(relative))
                continue;
            // When there is a latest time to compare with, an object without a known date stays
            // too. Without such a time the date isn't looked at.
            if (left.latestModification &&
                (!entry.modifiedAt || *entry.modifiedAt > *left.latestModification))
                continue;
            objects.append({entry.key, std::nullopt});
        }
        deleteInBatches(objects, *bucket);
    });
}

// A request without bucket and key asks for the account's bucket list. The timeout goes on the
// request as given, so nullopt sets none here.
QStringList S3FileSystemProvider::listBuckets(std::optional<std::chrono::seconds> timeout)
{
    S3Request request;
    request.timeout = timeout;
    const S3Response response = m_client->request(request);
    QStringList names;
    for (const S3ListedBucket& bucket : S3ListingParser::parseBucketList(response.body)) {
        // The client learns the region before the first request to that bucket goes out.
        if (bucket.region)
            m_client->rememberRegion(bucket.name, *bucket.region);
        names.append(bucket.name);
    }
    return names;
}

// MARK: Listing

S3FileSystemProvider::ListPage S3FileSystemProvider::listPage(const QString& bucket, const QString& prefix,
                                                              const std::optional<QString>& delimiter,
                                                              std::optional<int> maxKeys,
                                                              const std::optional<QString>& continuationToken)
{
    // Fetches one page; the loop over the tokens is the caller's. With the delimiter "/" deeper
    // keys are folded into common prefixes: below the prefix "a/", the key "a/b/c" shows up as
    // "a/b/". Without a delimiter, keys of any depth come back as entries.
    S3Request request;
    request.bucket = bucket;
    request.query.insert(QStringLiteral("list-type"), QStringLiteral("2"));
    request.query.insert(QStringLiteral("prefix"), prefix);
    if (delimiter)
        request.query.insert(QStringLiteral("delimiter"), *delimiter);
    if (continuationToken)
        request.query.insert(QStringLiteral("continuation-token"), *continuationToken);
    // Callers pass 1 when they want to know whether there is anything at all, not what it is.
    if (maxKeys)
        request.query.insert(QStringLiteral("max-keys"), QString::number(*maxKeys));
    const S3Response response = m_client->request(request);
    auto page = S3ListingParser::parseObjectListing(response.body, prefix);
    // A body the parser can't read is an error even with a status of success. Taken as an empty
    // page, it would make a full folder look empty and let a delete end with nothing removed.
    if (!page)
        throw S3Error::requestFailed(response.statusCode, std::nullopt, unreadableListing);
    return std::move(*page);
}

// Notes the page's rows before following its token, so that S3ListingPages has seen what the page
// held when it is told to go on. No token means that this was the last page.
std::optional<QString> S3FileSystemProvider::followedToken(S3ListingPages& pages, const ListPage& page)
{
    for (const ObjectEntry& entry : page.entries)
        pages.note(entry.key);
    for (const QString& common : page.commonPrefixes)
        pages.note(common);
    // The 200 takes the place where listVersions passes the answer's status; a ListPage doesn't
    // carry one.
    if (page.nextContinuationToken)
        pages.follow(*page.nextContinuationToken, 200);
    return page.nextContinuationToken;
}

// With a pinned bucket the root is that one folder and costs no request; otherwise each call asks
// the server for the list again.
QList<FileItem> S3FileSystemProvider::rootItems()
{
    if (m_pinnedBucket)
        return {folderItem(providerPath(*m_pinnedBucket, {}), *m_pinnedBucket, false)};
    ListedItems items;
    for (const QString& name : listBuckets())
        items.append(folderItem(providerPath(name, {}), name, false));
    return items.take();
}

QList<FileItem> S3FileSystemProvider::contentsOfFolder(const QString& path)
{
    return mappedFor(path, [&] {
        const auto [bucket, key] = bucketAndKey(path);
        if (!bucket)
            return rootItems();
        // The slash keeps neighbours out: the bare prefix "photo" would also match "photos/x". The
        // top level of a bucket has no prefix at all.
        const QString prefix = key.isEmpty() ? QString() : key + u'/';
        // Rows whose path comes out as the listed folder's own are skipped by comparing with this.
        const QString listed = providerPath(*bucket, key);
        // A row is a direct child: one segment below the prefix (a prefix keeps its one trailing "/").
        const auto isChild = [&](const QString& childKey) {
            // With the prefix "a/", "a/b/" leaves "b/", whose only slash is its last character,
            // and passes. "a/b/c" leaves "b/c", with its slash at 1 of 3 characters, and is
            // refused, as is the marker "a/" itself, which leaves nothing.
            const QString relative = childKey.mid(prefix.size());
            const qsizetype slash = relative.indexOf(u'/');
            return !relative.isEmpty() && (slash < 0 || slash == relative.size() - 1);
        };
        // Each folder and each file once, however often the pages name it (a folder and a file of one name
        // are two items, as S3 holds both). They gather compactly in blocks that go back to the system as
        // they move into the answer, so that a large folder costs its answer once.
        ListedItems folders;
        ListedItems files;
        std::optional<QString> token;
        S3ListingPages pages;
        do {
            checkCancelled();
            const ListPage page = listPage(*bucket, prefix, QStringLiteral("/"), std::nullopt, token);
            for (const QString& common : page.commonPrefixes) {
                const QString folderPath = providerPath(*bucket, common);
                // A key that doesn't survive the way through a path gets no row, since opening
                // that row would ask for a different key.
                if (!isRoundTrippingKey(common) || !common.endsWith(u'/') || !isChild(common) ||
                    folderPath == listed)
                    continue;
                const QString name = itemName(common);
                folders.append(folderItem(folderPath, name, name.startsWith(u'.')));
            }
            for (const ObjectEntry& entry : page.entries) {
                // An entry that ends in "/" is a folder marker, not a file; a folder one level
                // down comes in through its common prefix.
                if (!isRoundTrippingKey(entry.key) || !isChild(entry.key) || entry.key.endsWith(u'/') ||
                    providerPath(*bucket, entry.key) == listed)
                    continue;
                const QString name = itemName(entry.key);
                files.append(fileItem(*bucket, entry, name.startsWith(u'.')));
            }
            // Checked once per page, so the lists can outgrow the limit by the rows of one page
            // before the listing fails. It fails rather than stops, as a shortened folder would
            // look complete.
            const qint64 gathered = qint64(folders.size()) + files.size();
            if (gathered > m_limits.listedItemsLimit)
                throw FileSystemProviderError::operationFailed(
                    listed, ListingProgress::tooManyItemsReason(m_limits.listedItemsLimit));
            ListingProgress::report(gathered);
            token = followedToken(pages, page);
        } while (token);
        return files.take(folders.take());
    });
}

// Names directly below the root are buckets, so a file put there would have no bucket to live in;
// writerFor refuses such a path too.
bool S3FileSystemProvider::forbidsFiles(const QString& folderPath) const
{
    return !m_pinnedBucket && ProviderPath::normalize(folderPath) == ProviderPath::root();
}

QString S3FileSystemProvider::moveToTrash(const QString& path)
{
    throw FileSystemProviderError::operationFailed(path, QStringLiteral("S3 has no Trash."));
}

// MARK: Lookup and details

namespace {

// Keeps the answer beside the item because readContents takes the ETag from its headers.
struct Head {
    FileItem item;
    S3Response response;
};

// Only a 404 becomes nullopt. Other failures, such as a 403, are thrown, so that "not allowed"
// isn't taken for "not there".
std::optional<Head> headObject(S3Client& client, const QString& bucket, const QString& key)
{
    S3Request request;
    request.method = "HEAD";
    request.bucket = bucket;
    request.key = key;
    S3Response response;
    try {
        response = client.request(request);
    } catch (const S3Error& error) {
        if (isRequestFailure(error, 404))
            return std::nullopt;
        throw;
    }
    FileItem item;
    item.path = S3FileSystemProvider::providerPath(bucket, key);
    item.name = S3FileSystemProvider::itemName(key);
    item.isHidden = item.name.startsWith(u'.');
    // The answer to a HEAD has no body, but its content-length still tells the size of the object.
    item.sizeInBytes = S3ListingParser::decimal(response.header(QStringLiteral("content-length")));
    if (const auto date = response.header(QStringLiteral("last-modified")))
        item.modifiedAt = parseHTTPDate(*date);
    item.contentType = response.header(QStringLiteral("content-type"));
    return Head{std::move(item), std::move(response)};
}

} // namespace

std::optional<FileItem> S3FileSystemProvider::objectItem(const QString& bucket, const QString& key)
{
    if (auto head = headObject(*m_client, bucket, key))
        return std::move(head->item);
    return std::nullopt;
}

// Answers the root and a bucket without a request, so that answer doesn't prove the bucket exists.
// Then an object is tried with a HEAD, and a folder after it: when both the object "a" and keys
// below "a/" exist, the path means the file. Errors from S3 leave unmapped; the callers name the
// path.
FileItem S3FileSystemProvider::lookUp(const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    const QString normalized = ProviderPath::normalize(path);
    if (!bucket)
        return folderItem(normalized, m_displayName, false);
    if (key.isEmpty())
        return folderItem(normalized, *bucket, false);
    if (auto item = objectItem(*bucket, key))
        return *item;
    // A folder is whatever has a key below it. A listing may begin with pages that hold nothing yet: those
    // are followed (S3ListingPages ends a run of them that never stops).
    S3ListingPages pages;
    std::optional<QString> token;
    for (;;) {
        // One row of either kind proves the folder, so one key is enough. The added slash keeps
        // "photos" from being found through "photos2/x".
        const ListPage probe = listPage(*bucket, key + u'/', QStringLiteral("/"), 1, token);
        if (!probe.entries.isEmpty() || !probe.commonPrefixes.isEmpty())
            break;
        // An empty page with a token says nothing yet; only an empty page without one means that
        // nothing lies below the key.
        token = followedToken(pages, probe);
        if (!token)
            throw FileSystemProviderError::notFound(path);
        checkCancelled();
    }
    const QString name = itemName(key);
    return folderItem(normalized, name, name.startsWith(u'.'));
}

FileItem S3FileSystemProvider::item(const QString& path)
{
    return mappedFor(path, [&] { return lookUp(path); });
}

QString S3FileSystemProvider::storageClassName(const std::optional<QString>& storageClass)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("STANDARD"), QStringLiteral("Standard")},
        {QStringLiteral("STANDARD_IA"), QStringLiteral("Standard-IA")},
        {QStringLiteral("ONEZONE_IA"), QStringLiteral("One Zone-IA")},
        {QStringLiteral("INTELLIGENT_TIERING"), QStringLiteral("Intelligent-Tiering")},
        {QStringLiteral("GLACIER"), QStringLiteral("Glacier Flexible Retrieval")},
        {QStringLiteral("GLACIER_IR"), QStringLiteral("Glacier Instant Retrieval")},
        {QStringLiteral("DEEP_ARCHIVE"), QStringLiteral("Glacier Deep Archive")},
        {QStringLiteral("REDUCED_REDUNDANCY"), QStringLiteral("Reduced Redundancy")},
    };
    // S3 leaves the storage class header out for objects in the Standard class, so no value is an
    // answer too.
    if (!storageClass)
        return QStringLiteral("Standard");
    // The second argument is the fallback: a class missing from the table is shown under the name
    // the server gave it.
    return names.value(*storageClass, *storageClass);
}

// Sends a HEAD of its own although lookUp has just sent one, because the FileItem from there is
// handed on without the answer's headers. An object that vanished in between ends in a 404, which
// details reports as not found.
FileDetails S3FileSystemProvider::objectDetails(const FileItem& item, const QString& bucket,
                                                const QString& key)
{
    S3Request request;
    request.method = "HEAD";
    request.bucket = bucket;
    request.key = key;
    const S3Response response = m_client->request(request);
    FileDetails details;
    details.item = item;
    details.additionalAttributes.append(
        {QStringLiteral("Storage"),
         storageClassName(response.header(QStringLiteral("x-amz-storage-class")))});
    if (const auto type = response.header(QStringLiteral("content-type")))
        details.additionalAttributes.append({QStringLiteral("Content type"), *type});
    if (auto etag = response.header(QStringLiteral("etag"))) {
        // The quotes belong to the header's form and are taken off for display only. readContents
        // keeps the value as it came, for use in later requests.
        while (etag->startsWith(u'"'))
            etag->remove(0, 1);
        while (etag->endsWith(u'"'))
            etag->chop(1);
        details.additionalAttributes.append({QStringLiteral("ETag"), *etag});
    }
    details.additionalAttributesTitle = QStringLiteral("Object");
    return details;
}

FileDetails S3FileSystemProvider::details(const QString& path)
{
    return mappedFor(path, [&] {
        const FileItem found = lookUp(path);
        const auto [bucket, key] = bucketAndKey(path);
        // Only an object has headers to show; the root, buckets and folders get the bare item
        // below.
        if (bucket && !found.isDirectory)
            return objectDetails(found, *bucket, key);
        FileDetails details;
        details.item = found;
        details.additionalAttributesTitle = QStringLiteral("Object");
        return details;
    });
}

// Serves as a hint: a failed request gives no type instead of an error. A folder gives none
// either, as no object has its key without the slash.
std::optional<QString> S3FileSystemProvider::contentType(const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket || key.isEmpty())
        return std::nullopt;
    try {
        if (const auto found = objectItem(*bucket, key))
            return found->contentType;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<QUrl> S3FileSystemProvider::url(const QString& path) const
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket)
        return QUrl(QStringLiteral("s3:"));
    QUrl address;
    address.setScheme(QStringLiteral("s3"));
    address.setHost(*bucket);
    if (!key.isEmpty())
        address.setPath(u'/' + key);
    // The bucket takes the place of the host, so a name that QUrl refuses as a host makes the
    // address invalid.
    if (!address.isValid())
        return std::nullopt;
    return address;
}

// MARK: Search

FileItemBatchStream S3FileSystemProvider::searchItems(const QString& folderPath)
{
    // The search runs on after this call returns, so its closure holds a shared reference that
    // keeps the provider alive until then.
    auto self = std::static_pointer_cast<S3FileSystemProvider>(shared_from_this());
    return ChannelStream<QList<FileItem>>::start(searchBatchesAhead, [self, folderPath](auto& sink) {
        // The answer tells whether more batches are wanted; false makes the search below return.
        const auto deliver = [&sink](QList<FileItem> batch) { return sink.yield(std::move(batch)); };
        mappedFor(folderPath, [&] {
            const auto [bucket, key] = bucketAndKey(folderPath);
            if (bucket) {
                self->searchBucket(*bucket, key.isEmpty() ? QString() : key + u'/', deliver);
                return;
            }
            // At the root the buckets themselves go out as the first batch, then each is searched
            // in turn from its top.
            const QList<FileItem> buckets = self->rootItems();
            if (!deliver(buckets))
                return;
            for (const FileItem& each : buckets) {
                try {
                    self->searchBucket(each.name, {}, deliver);
                } catch (const CancellationError&) {
                    throw;
                } catch (...) {
                    // A bucket that can't be listed is left out of the results.
                }
                checkCancelled();
            }
        });
    });
}

// Lists without a delimiter, so one run of pages covers the whole subtree. Such a listing names no
// folders, so they are made from the segments of the keys, and reportedFolders, kept across the
// pages, lets each go out once.
void S3FileSystemProvider::searchBucket(const QString& bucket, const QString& prefix,
                                        const std::function<bool(QList<FileItem>)>& sink)
{
    QSet<QString> reportedFolders;
    S3DistinctKeys files;
    S3ListingPages pages;
    std::optional<QString> token;
    do {
        checkCancelled();
        const ListPage page = listPage(bucket, prefix, std::nullopt, std::nullopt, token);
        QList<FileItem> batch;
        for (const ObjectEntry& entry : page.entries) {
            const QString relative = entry.key.mid(prefix.size());
            // mid cuts by length alone, so for a key that doesn't begin with the prefix the
            // relative part would be meaningless.
            if (!entry.key.startsWith(prefix) || !isRoundTrippingKey(entry.key))
                continue;
            QStringList pieces = relative.split(u'/', Qt::SkipEmptyParts);
            if (pieces.isEmpty())
                continue;
            // One hidden segment below the searched folder hides all that lies under it:
            // ".git/config" is left out. Dots in the prefix itself don't count, so a search
            // started inside a hidden folder still finds its files.
            if (std::any_of(pieces.begin(), pieces.end(),
                            [](const QString& piece) { return piece.startsWith(u'.'); }))
                continue;
            const bool isFolderMarker = entry.key.endsWith(u'/');
            // "a/b/c.txt" has 3 pieces, of which 2 are folders, "a" and "a/b". The marker "a/b/"
            // has 2 pieces, and both are folders.
            const qsizetype folderCount = isFolderMarker ? pieces.size() : pieces.size() - 1;
            for (qsizetype i = 0; i < folderCount; ++i) {
                const QString folderKey = prefix + pieces.mid(0, i + 1).join(u'/');
                if (reportedFolders.contains(folderKey))
                    continue;
                reportedFolders.insert(folderKey);
                batch.append(folderItem(providerPath(bucket, folderKey), pieces[i], false));
            }
            if (!isFolderMarker && files.take(entry.key))
                batch.append(fileItem(bucket, entry, false));
        }
        // Sent once per page, so results show up while the listing is still going on; a page
        // without matches sends an empty batch.
        if (!sink(std::move(batch)))
            return;
        token = followedToken(pages, page);
    } while (token);
}

// MARK: Reading and writing

FileChunkStream S3FileSystemProvider::readContents(const QString& path)
{
    // A download's failures name the file from its first request on, as the reader's do (readFailure maps
    // them for the path as well).
    try {
        const auto [bucket, key] = bucketAndKey(path);
        if (bucket && !key.isEmpty()) {
            S3FileReader::Source source{*bucket, key, std::nullopt, std::nullopt, std::nullopt, path};
            // The range is asked for without a lookup before it, since for an ordinary file its
            // answer is all the reader needs. When the key is missing, control falls through to
            // lookUp, which either throws not found or finds a folder.
            auto first = S3FileReader::openFirstRange(*m_client, source, m_limits.chunkSize);
            if (first.outcome == S3FileReader::FirstRange::Outcome::read) {
                // The source has to be complete before it moves into the reader, which checks its
                // later ranges against this size and ETag.
                source.sizeInBytes = first.size;
                source.etag = std::move(first.etag);
                return std::make_unique<S3FileReader>(m_client, std::move(source), m_limits,
                                                      std::move(first.chunk));
            }
            if (first.outcome == S3FileReader::FirstRange::Outcome::unsatisfiable) {
                // For an empty object the HEAD gives the size and the ETag, and the reader starts
                // without a first chunk. If the object has gone meanwhile, control falls through
                // to lookUp.
                if (auto head = headObject(*m_client, *bucket, key)) {
                    source.sizeInBytes = head->item.sizeInBytes;
                    source.etag = head->response.header(QStringLiteral("etag"));
                    return std::make_unique<S3FileReader>(m_client, std::move(source), m_limits);
                }
            }
        }
        (void)lookUp(path); // not found, or a folder
        throw FileSystemProviderError::operationFailed(path,
                                                       QStringLiteral("Folders can’t be read as files."));
    } catch (...) {
        std::rethrow_exception(S3FileReader::readFailure(std::current_exception(), path));
    }
}

// Goes by the last extension alone, without a look at the content: "report.final.pdf" counts as
// "pdf", while "README" and "name." get the generic type.
QString S3FileSystemProvider::contentTypeForKey(const QString& key)
{
    const QString name = itemName(key);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return genericContentType;
    static const QMimeDatabase database;
    // With "x" for the name, only the extension can match: patterns for whole file names play no
    // part, and "a.tar.gz" is judged as "x.gz".
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + name.mid(dot + 1));
    if (types.isEmpty() || !types.first().isValid())
        return genericContentType;
    return types.first().name();
}

FileWriterPtr S3FileSystemProvider::writerFor(const QString& path, std::optional<qint64> expectedSize)
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket || key.isEmpty())
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("Files can only be created inside a bucket."));
    // Can be checked ahead only when the size is known; the refusal then comes before a byte is
    // sent.
    if (expectedSize && *expectedSize > m_limits.maximumObjectSize)
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("S3 can’t store a file larger than 5 TB."));
    // An upload may have at most 10,000 parts, so the part size bounds the file: parts of 8 MiB
    // would end at 80,000 MiB. A known size lets partSizeFor choose to fit; an unknown one takes
    // the default from the limits.
    const qint64 partSize = expectedSize ? m_limits.partSizeFor(*expectedSize) : m_limits.partSize;
    return std::make_unique<S3FileWriter>(
        m_client, S3FileWriter::Target{*bucket, key, path, contentTypeForKey(key)}, partSize, m_limits);
}

FileWriterPtr S3FileSystemProvider::makeWriter(const QString& path)
{
    return writerFor(path, std::nullopt);
}

FileWriterPtr S3FileSystemProvider::makeSizedWriter(const QString& path, std::optional<qint64> expectedSize)
{
    return writerFor(path, expectedSize);
}

// MARK: Copying and moving

bool S3FileSystemProvider::areOnDifferentVolumes(const QString&, const QString&)
{
    // True even within one bucket, since S3 can't rename an object: moveItem copies and then
    // deletes, as a move between volumes does.
    return true;
}

void S3FileSystemProvider::refuseCopyOntoItself(const QString& sourcePath,
                                                const QString& destinationPath) const
{
    // Takes both paths apart and puts them together again, so that a different spelling can't hide
    // that they are the same: "/b/a/" and "/b/a" both become "/b/a".
    const auto canonical = [](const QString& path) {
        const auto [bucket, key] = bucketAndKey(path);
        return bucket ? providerPath(*bucket, key) : ProviderPath::root();
    };
    const QString source = canonical(sourcePath);
    const QString destination = canonical(destinationPath);
    if (destination == source)
        throw FileSystemProviderError::operationFailed(
            sourcePath, QStringLiteral("An item can’t be copied onto itself."));
    // Comes after the test for equality, because isSameOrDescendant holds for equal paths as well
    // and would give them the message about folders.
    if (ProviderPath::isSameOrDescendant(destination, source))
        throw FileSystemProviderError::operationFailed(
            sourcePath, QStringLiteral("A folder can’t be copied into itself."));
}

void S3FileSystemProvider::sendCopyObject(const QString& sourceBucket, const QString& sourceKey,
                                          const std::optional<QString>& versionID,
                                          const QString& destinationBucket, const QString& destinationKey)
{
    // S3 expects this header URL-encoded, which is also what lets a key with characters outside
    // ASCII travel in a header.
    QString copySource =
        u'/' + AWSSigner::percentEncoded(sourceBucket) + u'/' + AWSSigner::encodePath(sourceKey);
    // Added after the encoding: had the "?" been encoded with the rest, it would count as part of
    // the key.
    if (versionID)
        copySource += QStringLiteral("?versionId=") + AWSSigner::percentEncoded(*versionID);
    S3Request request;
    request.method = "PUT";
    request.bucket = destinationBucket;
    request.key = destinationKey;
    request.addHeader("x-amz-copy-source", copySource.toUtf8());
    request.body = QByteArray();
    // Once sent, the copy happens on the server whether or not anyone waits for it: the request runs to its
    // end even when the job is cancelled meanwhile, so that the caller knows what the server did. A try
    // that S3 refused copied nothing, so the wait for the next one ends with the job.
    request.waitCancellation = CurrentCancellation::token();
    // S3 may answer a copy with 200 and report its failure only in the body, so the status alone
    // doesn't prove that the object was copied.
    request.successMayHoldError = true;
    // Replaces the current token until this function returns. The job's own token has to be read
    // into waitCancellation before this line; read after it, it would be the new token, which
    // nobody cancels.
    const CurrentCancellation::Scope uncancelled{CancellationToken()};
    (void)m_client->request(request);
}

// Takes the bytes through this machine, downloading and uploading them again. The size is known
// from the caller's lookup or listing, so the part size can be chosen to fit it.
void S3FileSystemProvider::streamedCopy(const QString& sourceBucket, const QString& sourceKey,
                                        const std::optional<QString>& versionID, qint64 sizeInBytes,
                                        const QString& destinationBucket, const QString& destinationKey)
{
    S3FileReader reader(m_client,
                        {sourceBucket, sourceKey, versionID, sizeInBytes, std::nullopt,
                         providerPath(sourceBucket, sourceKey)},
                        m_limits);
    S3FileWriter writer(m_client,
                        {destinationBucket, destinationKey, providerPath(destinationBucket, destinationKey),
                         contentTypeForKey(destinationKey)},
                        m_limits.partSizeFor(sizeInBytes), m_limits);
    try {
        while (auto chunk = reader.next()) {
            checkCancelled();
            writer.write(*chunk);
        }
        writer.finish();
    } catch (...) {
        // Reached by a failed read, write or finish and by cancellation alike. The upload is
        // cancelled first, and the bare throw then passes on the original error.
        writer.cancel();
        throw;
    }
}

void S3FileSystemProvider::copyObject(const QString& sourceBucket, const QString& sourceKey,
                                      const std::optional<QString>& versionID, qint64 sizeInBytes,
                                      const QString& destinationBucket, const QString& destinationKey)
{
    // One CopyObject request takes a source only up to a maximum size, so larger objects are
    // streamed. An object of exactly the limit is still copied by the server.
    if (sizeInBytes > m_limits.largeObjectLimit)
        streamedCopy(sourceBucket, sourceKey, versionID, sizeInBytes, destinationBucket, destinationKey);
    else
        sendCopyObject(sourceBucket, sourceKey, versionID, destinationBucket, destinationKey);
}

void S3FileSystemProvider::copyWithoutMapping(const QString& sourcePath, const QString& destinationPath,
                                              const CopyProgressCallback& progress)
{
    // The lookup decides between one object and a folder, and it comes first so that a missing
    // source ends the copy before anything is written.
    const FileItem source = lookUp(sourcePath);
    // Named, not bound: the closures below capture them (clang reads C++20 without captured bindings).
    const Bucket sourceAt = bucketAndKey(sourcePath);
    const Bucket destinationAt = bucketAndKey(destinationPath);
    const std::optional<QString>& sourceBucket = sourceAt.name;
    const QString& sourceKey = sourceAt.key;
    const std::optional<QString>& destinationBucket = destinationAt.name;
    const QString& destinationKey = destinationAt.key;
    if (!sourceBucket || !destinationBucket || sourceKey.isEmpty() || destinationKey.isEmpty())
        throw FileSystemProviderError::operationFailed(sourcePath,
                                                       QStringLiteral("Whole buckets can’t be copied."));
    // Comes before the store forgets earlier leftovers, so a refused copy leaves that record as it
    // was.
    refuseCopyOntoItself(sourcePath, destinationPath);
    // What an earlier copy left where this one writes is this copy's to replace now, not to be removed later.
    LeftTemporaryStore::shared().forgetOverlapping(id(), destinationPath);
    const auto report = [&](const CopyProgress& value) {
        if (progress)
            progress(value);
    };
    if (!source.isDirectory) {
        // Without a known size the object counts as 0 bytes, which leads copyObject to the copy on
        // the server and shows as 0 in the progress.
        const qint64 size = source.sizeInBytes.value_or(0);
        const auto objectThere = [&] {
            QSet<QString> keys;
            if (objectItem(*destinationBucket, destinationKey))
                keys.insert(destinationKey);
            return keys;
        };
        // The look at the destination has to happen before the first write; later it would find
        // the copy's own object and take it for an older one.
        S3CopiedObjects copied(*destinationBucket, keysBefore(objectThere));
        copied.run(*this, destinationPath, [&] {
            // Noted before the request goes out, because the server may have made the object even
            // when its answer never arrives.
            copied.willWrite(destinationKey);
            copyObject(*sourceBucket, sourceKey, std::nullopt, size, *destinationBucket, destinationKey);
            // Cancelled while the server copied: a new object goes again; one that replaced an object
            // stays, as the server made it.
            if (!copied.existedBefore(destinationKey))
                checkCancelled();
        });
        report({size, 1, source.name});
        return;
    }
    const QString prefix = sourceKey + u'/';
    // The source is listed to its end before the first object is copied. A folder beyond the item
    // limit thus fails with nothing written, and objects added meanwhile aren't picked up.
    const QList<ObjectEntry> entries = listAllObjects(*sourceBucket, prefix);
    const auto objectsThere = [&] {
        QSet<QString> keys;
        for (const ObjectEntry& entry : listAllObjects(*destinationBucket, destinationKey + u'/'))
            keys.insert(entry.key);
        return keys;
    };
    S3CopiedObjects copied(*destinationBucket, keysBefore(objectsThere), destinationKey);
    copied.run(*this, destinationPath, [&] {
        CopyProgress total;
        for (const ObjectEntry& entry : entries) {
            checkCancelled();
            // Copying "a" to "x/b" turns "a/c/d.txt" into "c/d.txt" and then "x/b/c/d.txt". The
            // marker "a/" leaves an empty relative key and becomes "x/b/", so an empty folder is
            // copied as well.
            const QString relative = entry.key.mid(prefix.size());
            const QString key = destinationKey + u'/' + relative;
            copied.willWrite(key);
            copyObject(*sourceBucket, entry.key, std::nullopt, entry.sizeInBytes, *destinationBucket, key);
            total.copiedBytes += entry.sizeInBytes;
            // Folder markers are copied but don't count as files, and the file name shown stays
            // that of the last real file.
            if (!entry.key.endsWith(u'/')) {
                total.copiedFiles += 1;
                total.currentFileName = ProviderPath::lastComponent(relative);
            }
            report(total);
        }
    });
}

void S3FileSystemProvider::copyItem(const QString& sourcePath, const QString& destinationPath,
                                    const CopyProgressCallback& progress)
{
    mappedFor(sourcePath, [&] { copyWithoutMapping(sourcePath, destinationPath, progress); });
}

void S3FileSystemProvider::moveItem(const QString& sourcePath, const QString& destinationPath,
                                    const CopyProgressCallback& progress)
{
    copyItem(sourcePath, destinationPath, progress);
    // Runs only when the copy has returned without throwing, so a failed or cancelled copy leaves
    // the source whole. If the delete itself fails, both places may hold objects.
    deleteItem(sourcePath);
}

// MARK: Creating

void S3FileSystemProvider::createFolder(const QString& path)
{
    makeFolder(path, true);
}

void S3FileSystemProvider::createFolderInFolderItMade(const QString& path)
{
    makeFolder(path, false);
}

// A path without a key creates a bucket, anything deeper a marker object. With looksUpName false
// the check of the name is saved, and a marker already there is written again rather than
// reported.
void S3FileSystemProvider::makeFolder(const QString& path, bool looksUpName)
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket)
        throw FileSystemProviderError::operationFailed(path, QStringLiteral("A bucket needs a name."));
    if (key.isEmpty()) {
        createBucket(*bucket, path);
        return;
    }
    if (looksUpName && existingItem(path))
        throw FileSystemProviderError::alreadyExists(path);
    mappedFor(path, [&, &bucket = bucket, &key = key] { createFolderMarker(*bucket, key); });
}

void S3FileSystemProvider::createEmptyFile(const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket || key.isEmpty())
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("Files can only be created inside a bucket."));
    // Servers without conditional writes ignore the condition and would replace the object; they are spared
    // at least an object that is there already.
    if (existingItem(path))
        throw FileSystemProviderError::alreadyExists(path);
    S3Request request;
    request.method = "PUT";
    request.bucket = *bucket;
    request.key = key;
    request.addHeader("Content-Type", contentTypeForKey(key).toUtf8());
    // Makes S3 write only when no object has the key, which covers the time between the lookup
    // above and this request.
    request.addHeader("If-None-Match", "*");
    request.body = QByteArray();
    // The inner handler turns the two refusals of the conditional write into alreadyExists; the
    // other errors go on to mappedFor and get the path there.
    mappedFor(path, [&] {
        try {
            (void)m_client->request(request);
        } catch (const S3Error& error) {
            // 409 is the answer while another conditional write of the key is still under way.
            if (hasCode(error, "PreconditionFailed") || hasCode(error, "ConditionalRequestConflict"))
                throw FileSystemProviderError::alreadyExists(path);
            throw;
        }
    });
}

void S3FileSystemProvider::createBucket(const QString& bucket, const QString& path)
{
    S3Request request;
    request.method = "PUT";
    request.bucket = bucket;
    // S3 takes a bucket for us-east-1, its default region, without a LocationConstraint, so the
    // body stays empty; "auto" is treated alike. Other regions, such as eu-west-1, have to be
    // named in the document.
    if (m_newBucketRegion == QStringLiteral("us-east-1") || m_newBucketRegion == QStringLiteral("auto")) {
        request.body = QByteArray();
    } else {
        const QString document = QStringLiteral("<CreateBucketConfiguration xmlns=\"http://s3.") +
                                 AWSServiceEndpoints::standard().domain +
                                 QStringLiteral("/doc/2006-03-01/\"><LocationConstraint>") +
                                 xmlEscaped(m_newBucketRegion) +
                                 QStringLiteral("</LocationConstraint></CreateBucketConfiguration>");
        request.body = document.toUtf8();
        request.addHeader("Content-Type", "application/xml");
    }
    try {
        (void)m_client->request(request);
        // Noted only once the bucket exists, so that the client knows its region for the requests
        // that follow.
        m_client->rememberRegion(bucket, m_newBucketRegion);
    } catch (const S3Error& error) {
        // Bucket names are shared between accounts. A clash with the user's own bucket is an
        // ordinary "already exists"; a name held by another account gets its own error, as no such
        // bucket would show in the list.
        if (hasCode(error, "BucketAlreadyOwnedByYou"))
            throw FileSystemProviderError::alreadyExists(path);
        if (hasCode(error, "BucketAlreadyExists"))
            throw S3Error::bucketNameTaken(bucket);
        std::rethrow_exception(providerError(std::current_exception(), path));
    }
}

void S3FileSystemProvider::createFolderMarker(const QString& bucket, const QString& key)
{
    S3Request request;
    request.method = "PUT";
    request.bucket = bucket;
    // The marker for the folder "a/b" is an empty object with the key "a/b/". It lets lookUp,
    // which looks for a key below "a/b/", find a folder that holds nothing else.
    request.key = key.isEmpty() ? QString() : key + u'/';
    // With the type of an empty file: some servers refuse a body without one.
    request.addHeader("Content-Type", genericContentType.toUtf8());
    request.body = QByteArray();
    (void)m_client->request(request);
}

// MARK: Deleting

void S3FileSystemProvider::deleteItem(const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    // The root can't be deleted, and with a pinned bucket neither can the bucket, as it is the
    // root this server shows.
    if (!bucket || (key.isEmpty() && m_pinnedBucket))
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("Pallesk can’t delete the bucket this server is set to."));
    mappedFor(path, [&, &bucket = bucket, &key = key] {
        // An empty key means the whole bucket, with its older versions.
        if (key.isEmpty()) {
            deleteBucket(*bucket);
            return;
        }
        deleteObjectOrFolder(lookUp(path), *bucket, key);
    });
}

void S3FileSystemProvider::deleteObjectOrFolder(const FileItem& item, const QString& bucket,
                                                const QString& key)
{
    if (!item.isDirectory) {
        S3Request request;
        request.method = "DELETE";
        request.bucket = bucket;
        request.key = key;
        (void)m_client->request(request);
        return;
    }
    // A folder goes by its keys, marker included. They are sent without version IDs, so in a
    // bucket with versioning S3 adds delete markers and keeps the older versions, unlike
    // deleteBucket, which names each version.
    QList<ObjectVersion> objects;
    for (const ObjectEntry& entry : listAllObjects(bucket, key + u'/'))
        objects.append({entry.key, std::nullopt});
    deleteInBatches(objects, bucket);
}

// Keeps a moving window of requests: with 2 allowed and 5 batches, the third goes out once the
// first is answered. After a failure no further batch starts, but what earlier batches deleted
// stays deleted.
void S3FileSystemProvider::deleteInBatches(const QList<ObjectVersion>& objects, const QString& bucket)
{
    // At least 1, because with 0 the loop would try to settle the oldest batch while the queue is
    // still empty.
    const std::size_t mostInFlight = std::size_t(qMax(1, m_limits.deletesInFlight));
    std::deque<std::unique_ptr<S3BackgroundTask<bool>>> inFlight;
    std::exception_ptr firstFailure;
    // Waits for the oldest batch; a failure is kept, and the earliest in list order is the one reported.
    const auto settleOldest = [&] {
        // Taken out of the queue before the wait, so that a batch whose wait throws isn't waited
        // for again.
        const auto oldest = std::move(inFlight.front());
        inFlight.pop_front();
        try {
            (void)oldest->wait();
        } catch (const CancellationError&) {
            // Cancellation isn't kept as a failure but leaves at once, without waiting for the
            // remaining batches.
            throw;
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    };
    for (const auto& batch : batches(objects)) {
        if (inFlight.size() >= mostInFlight)
            settleOldest();
        // Stands after the settling, which may just have recorded the failure.
        if (firstFailure)
            break;
        checkCancelled();
        // The task holds its own copies of the client pointer, the batch and the bucket name and
        // nothing of the provider; that is why sendDeleteObjects gets the client passed in. The
        // returned true carries no meaning.
        inFlight.push_back(std::make_unique<S3BackgroundTask<bool>>([client = m_client, batch, bucket] {
            sendDeleteObjects(*client, batch, bucket);
            return true;
        }));
    }
    while (!inFlight.empty())
        settleOldest();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

// Gives the objects at any depth below the prefix, markers included, in the order listed, and each
// key once. Beyond the item limit it throws instead of returning a part, since callers would
// otherwise copy or delete that part and report success.
QList<S3FileSystemProvider::ObjectEntry> S3FileSystemProvider::listAllObjects(const QString& bucket,
                                                                              const QString& prefix)
{
    QList<ObjectEntry> objects;
    S3DistinctKeys keys;
    S3ListingPages pages;
    std::optional<QString> token;
    do {
        checkCancelled();
        const ListPage page = listPage(bucket, prefix, std::nullopt, std::nullopt, token);
        for (const ObjectEntry& entry : page.entries) {
            if (keys.take(entry.key))
                objects.append(entry);
        }
        if (objects.size() > m_limits.listedItemsLimit)
            throw FileSystemProviderError::operationFailed(
                providerPath(bucket, prefix), ListingProgress::tooManyItemsReason(m_limits.listedItemsLimit));
        token = followedToken(pages, page);
    } while (token);
    return objects;
}

// Sends one request without splitting the list, so it has to stay within batchDeleteLimit;
// deleteInBatches does the cutting.
void S3FileSystemProvider::deleteObjects(const QList<ObjectVersion>& objects, const QString& bucket)
{
    sendDeleteObjects(*m_client, objects, bucket);
}

void S3FileSystemProvider::sendDeleteObjects(S3Client& client, const QList<ObjectVersion>& objects,
                                             const QString& bucket)
{
    // S3 refuses a delete document that names no object, so nothing is sent.
    if (objects.isEmpty())
        return;
    // In quiet mode the answer names only the keys that failed, so an answer without an error
    // entry means that the batch went through.
    QString document = QStringLiteral("<Delete><Quiet>true</Quiet>");
    for (const ObjectVersion& object : objects)
        document += batchDeleteEntry(object.key, object.versionID);
    document += QStringLiteral("</Delete>");
    const QByteArray body = document.toUtf8();
    S3Request request;
    request.method = "POST";
    request.bucket = bucket;
    request.query.insert(QStringLiteral("delete"), QString());
    // The checksum has to match the bytes sent, so the document is encoded once and the same array
    // is hashed and used as the body.
    request.addHeader("Content-MD5", QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64());
    request.addHeader("Content-Type", "application/xml");
    request.body = body;
    const S3Response response = client.request(request);
    // The status is 200 even when single keys couldn't be deleted, so the body decides.
    if (const auto failure = S3ListingParser::parseDeleteResult(response.body))
        throw S3Error::requestFailed(response.statusCode, failure->code, failure->message);
}

// S3 deletes only an empty bucket, and older versions and delete markers count as content, so
// these go first. An object written in between makes the last request fail.
void S3FileSystemProvider::deleteBucket(const QString& bucket)
{
    deleteInBatches(allObjectVersions(bucket), bucket);
    S3Request request;
    request.method = "DELETE";
    request.bucket = bucket;
    (void)m_client->request(request);
}

// nullopt from listVersions means that the server lists no versions, and only then are the plain
// objects taken. A version listing without entries is an answer of its own and leads to no second
// listing.
QList<S3FileSystemProvider::ObjectVersion> S3FileSystemProvider::allObjectVersions(const QString& bucket)
{
    QList<ObjectVersion> objects;
    if (const auto listing = listVersions(bucket, {}, std::nullopt)) {
        for (const VersionEntry& entry : listing->entries)
            objects.append({entry.key, entry.version.versionID});
        return objects;
    }
    for (const ObjectEntry& entry : listAllObjects(bucket, {}))
        objects.append({entry.key, std::nullopt});
    return objects;
}

// MARK: Versions

namespace {

// Either the status or the code is enough. A 403 isn't among them: it stays an error, so that a
// missing right isn't mistaken for a server without versions.
bool meansNoVersionListing(const S3Error& error)
{
    return error.kind() == S3Error::Kind::requestFailed &&
           (error.statusCode() == 405 || error.statusCode() == 501 ||
            error.code() == QStringLiteral("MethodNotAllowed") ||
            error.code() == QStringLiteral("NotImplemented"));
}

} // namespace

std::optional<S3FileSystemProvider::VersionListing>
S3FileSystemProvider::listVersions(const QString& bucket, const QString& prefix,
                                   const std::optional<QString>& delimiter)
{
    // Gathers the rows of all pages before returning, and gives nullopt as soon as an answer shows
    // that the server has no version listing.
    VersionListing listing;
    std::optional<QString> keyMarker;
    std::optional<QString> versionMarker;
    S3ListingPages pages;
    for (;;) {
        S3Request request;
        request.bucket = bucket;
        request.query.insert(QStringLiteral("versions"), QString());
        request.query.insert(QStringLiteral("prefix"), prefix);
        if (delimiter)
            request.query.insert(QStringLiteral("delimiter"), *delimiter);
        if (keyMarker)
            request.query.insert(QStringLiteral("key-marker"), *keyMarker);
        if (versionMarker)
            request.query.insert(QStringLiteral("version-id-marker"), *versionMarker);
        S3Response response;
        try {
            response = m_client->request(request);
        } catch (const S3Error& error) {
            if (meansNoVersionListing(error))
                return std::nullopt;
            throw;
        }
        auto page = S3ListingParser::parseVersionListing(response.body, prefix);
        if (!page)
            throw S3Error::requestFailed(response.statusCode, std::nullopt, unreadableListing);
        // A service without versions may answer with a plain object listing.
        if (!page->isVersionListing)
            return std::nullopt;
        for (VersionEntry& entry : page->entries) {
            // Has to come before the entry is moved into the listing, as the move may leave its
            // strings empty.
            pages.note(entry.key, entry.version.versionID);
            listing.entries.append(std::move(entry));
        }
        for (const QString& prefixRow : std::as_const(page->prefixes)) {
            pages.note(prefixRow);
            listing.prefixes.append(prefixRow);
        }
        if (!page->nextKeyMarker)
            return listing;
        // The two markers form one position, since the versions of a single key may run over
        // several pages. They are replaced together, so a page without a version marker clears the
        // one before it.
        keyMarker = page->nextKeyMarker;
        versionMarker = page->nextVersionIDMarker;
        // Joins the pair into one token with a null character between, so that the key "ab" with
        // the version "c" differs from "a" with "bc".
        pages.follow(*keyMarker + QChar(0) + versionMarker.value_or(QString()), response.statusCode);
    }
}

} // namespace Pallesk
