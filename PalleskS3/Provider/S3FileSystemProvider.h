#pragma once

#include "AWSCredentials.h"
#include "AdjustableStreams.h"
#include "FileSystemProvider.h"
#include "FileVersioning.h"
#include "ObjectLinkSharing.h"
#include "S3DeletedItem.h"
#include "S3Destination.h"
#include "S3FileVersion.h"
#include "S3Limits.h"
#include "S3ListingParser.h"
#include "S3Retries.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class HttpSession;
struct LeftTemporary;
class S3Error;
class S3Client;
class S3ListingPages;

// One connected S3 server as a file system: the account's buckets (or the one bucket the server is bound to)
// as the root's folders, and inside a bucket the "/"-separated keys as folders and files. A path's first
// component is the bucket and the rest is the key; folders are key prefixes, and an empty object whose key
// ends in "/" marks one. Copies and moves happen on the server. Every request goes through the connection's
// S3Client.
class S3FileSystemProvider final : public FileSystemProvider,
                                   public ObjectLinkSharing,
                                   public FileVersioning,
                                   public AdjustableStreams {
public:
    using ObjectEntry = S3ObjectEntry;
    // One object of a batch delete; no version means the current one.
    struct ObjectVersion {
        QString key;
        std::optional<QString> versionID;
    };
    using ListPage = S3ListPage;
    using VersionEntry = S3VersionEntry;
    struct VersionListing {
        QList<VersionEntry> entries;
        QStringList prefixes;
    };
    struct Bucket {
        std::optional<QString> name;
        QString key;
    };
    // A presigned address and the moment it stops working.
    using SignedLink = ObjectLinkSharing::SignedLink;
    // One key whose newest entries are delete markers with a real version behind them; the markers newest
    // first.
    struct DeletedFile {
        QString key;
        QList<VersionEntry> markers;
    };
    // The current date in UTC; tests set their own.
    using Clock = std::function<QDateTime()>;

    // The longest validity of a download link or an upload page, in seconds.
    static constexpr qint64 maximumLinkLifetime = 604800;
    // Where upload pages are stored in a bucket.
    static const QString uploadPagePrefix;

    // What connect() needs beyond the saved server.
    struct ConnectOptions {
        // The session of the credential sources' own requests (STS, sign-in); a new one when empty.
        std::shared_ptr<HttpSession> credentialSession;
        S3Limits limits;
        S3Retries retries;
    };

    // Resolves the destination, proves the keys, builds the client and checks that the account or the bound
    // bucket can be listed. Throws S3Error, the credential sources' errors or HttpError.
    [[nodiscard]] static std::shared_ptr<S3FileSystemProvider>
    connect(const S3Destination& destination, const std::optional<QString>& secretAccessKey,
            const std::optional<QString>& displayName, const QString& configFilePath,
            const QString& credentialsFilePath, ConnectOptions options = {});

    S3FileSystemProvider(QString id, QString displayName, std::shared_ptr<S3Client> client,
                         std::optional<QString> pinnedBucket, QString newBucketRegion, S3Limits limits = {});

    // The path model.
    [[nodiscard]] static Bucket bucketAndKey(const QString& path);
    [[nodiscard]] static QString providerPath(const QString& bucket, const QString& key);
    [[nodiscard]] static QString itemName(const QString& keyOrPath);
    // Whether a key (a prefix keeps its one trailing "/") stands for a path of its own: no empty, ".", ".."
    // or NUL-holding segment, so that it round-trips through the path model and no row stands for its parent.
    [[nodiscard]] static bool isRoundTrippingKey(QString key);
    // 403 and 404 request failures as permissionDenied and notFound for the path, the server's own
    // failures (500, 502, 503, 504, and InternalError and SlowDown inside a 200, which reach here once the
    // tries are spent) as operationFailed for the path with what they mean, and any other error document
    // inside a 200 as operationFailed with S3's code and words as its details; everything else unchanged.
    [[nodiscard]] static std::exception_ptr providerError(std::exception_ptr error, const QString& path);
    // The reason of a server's own failure (a retryable S3Error), in words, with what to do.
    [[nodiscard]] static QString serverFailureReason(const S3Error& error);

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    [[nodiscard]] QString rootPath() const override { return m_rootPath; }
    [[nodiscard]] bool isLocal() const override { return false; }
    [[nodiscard]] bool supportsTrash() const override { return false; }
    // Files in flight at once: concurrent requests on the client's one HTTP session.
    [[nodiscard]] size_t simultaneousStreams() const override { return streamLimit(); }
    [[nodiscard]] const std::optional<QString>& pinnedBucket() const { return m_pinnedBucket; }
    [[nodiscard]] const QString& newBucketRegion() const { return m_newBucketRegion; }
    [[nodiscard]] const std::shared_ptr<S3Client>& client() const { return m_client; }
    [[nodiscard]] const S3Limits& limits() const { return m_limits; }

    QList<FileItem> contentsOfFolder(const QString& path) override;
    FileItem item(const QString& path) override;
    FileDetails details(const QString& path) override;
    void createFolder(const QString& path) override;
    // Only the folder's marker: the lookup of the name costs two requests.
    void createFolderInFolderItMade(const QString& path) override;
    // Refuses a name already taken, then puts the empty object with "If-None-Match: *", which a service with
    // conditional writes refuses when another client took the name in between.
    void createEmptyFile(const QString& path) override;
    // A copy cut short (cancelled, failed, or its server lost) deletes again the objects it made, and only
    // those: keys below the destination that were there before stay (S3CopiedObjects).
    void copyItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    void moveItem(const QString& sourcePath, const QString& destinationPath,
                  const CopyProgressCallback& progress) override;
    bool areOnDifferentVolumes(const QString& path, const QString& otherPath) override;
    QString moveToTrash(const QString& path) override;
    void deleteItem(const QString& path) override;
    FileChunkStream readContents(const QString& path) override;
    FileWriterPtr makeWriter(const QString& path) override;
    FileWriterPtr makeSizedWriter(const QString& path, std::optional<qint64> expectedSize) override;
    std::optional<QString> contentType(const QString& path) override;
    // s3://bucket/key; the root, which has no bucket, is the bare scheme "s3:" so that the server registry
    // still recognises the provider.
    [[nodiscard]] std::optional<QUrl> url(const QString& path) const override;
    [[nodiscard]] bool forbidsFiles(const QString& folderPath) const override;
    FileItemBatchStream searchItems(const QString& folderPath) override;

    // The bucket names, in the answer's order; their regions are remembered.
    [[nodiscard]] QStringList listBuckets(std::optional<std::chrono::seconds> timeout = std::nullopt);
    // One ListObjectsV2 page. Keys and common prefixes outside the prefix are dropped: they are no part of
    // what was asked for, and a row made from one would stand for another item.
    [[nodiscard]] ListPage listPage(const QString& bucket, const QString& prefix,
                                    const std::optional<QString>& delimiter, std::optional<int> maxKeys,
                                    const std::optional<QString>& continuationToken);
    [[nodiscard]] QList<FileItem> rootItems();
    // The file item of an object, or none when S3 answers 404.
    [[nodiscard]] std::optional<FileItem> objectItem(const QString& bucket, const QString& key);
    [[nodiscard]] FileDetails objectDetails(const FileItem& item, const QString& bucket, const QString& key);

    // Every current object under the prefix, in the server's order.
    [[nodiscard]] QList<ObjectEntry> listAllObjects(const QString& bucket, const QString& prefix);
    // One DeleteObjects request for at most 1000 objects.
    void deleteObjects(const QList<ObjectVersion>& objects, const QString& bucket);
    // The objects in DeleteObjects batches of 1000, in list order, several batches in flight at once
    // (S3Limits::deletesInFlight). Cancellation is checked before each batch; the first failure in list
    // order is thrown once the batches in flight have settled, and no later batch is sent. Accepted batches
    // stay deleted.
    void deleteInBatches(const QList<ObjectVersion>& objects, const QString& bucket);
    // Removes what a folder copy cut short left (LeftTemporaryStore's record of kind objects): the keys of
    // its range that were not there before it and that nobody changed since. Errors as for deleteItem.
    void removeLeftObjects(const LeftTemporary& left);
    void deleteBucket(const QString& bucket);
    void deleteObjectOrFolder(const FileItem& item, const QString& bucket, const QString& key);
    [[nodiscard]] QList<ObjectVersion> allObjectVersions(const QString& bucket);
    // Every version and delete marker under the prefix, or none when the service lists no versions.
    [[nodiscard]] std::optional<VersionListing> listVersions(const QString& bucket, const QString& prefix,
                                                             const std::optional<QString>& delimiter);

    // The object's plain web address (no signature), or none for the root, a bucket, or when no address can
    // be formed.
    [[nodiscard]] std::optional<QUrl> webURL(const QString& path) const override;
    // A presigned GET of the key at the path, valid for the seconds asked, at most maximumLinkLifetime, at
    // most until the keys expire, and at least one second. Throws S3Error::linkNeedsAFile for the root or a
    // bucket, and the credential sources' errors.
    [[nodiscard]] SignedLink downloadLink(const QString& path, qint64 validitySeconds) override;

    // Whether the bucket of the path keeps versions ("Enabled" or "Suspended"); any failure reads as false.
    [[nodiscard]] bool isVersioningEnabled(const QString& path);
    // The versions and delete markers of the file at the path, newest first; none on a service without
    // version listings.
    [[nodiscard]] QList<S3FileVersion> versions(const QString& path) override;
    // Copies the version onto its own key, so that it becomes the latest; delete markers are refused.
    void restoreVersion(const S3FileVersion& version, const QString& path) override;

    // The deleted sub-folders, then the deleted files, directly inside the folder.
    [[nodiscard]] QList<S3DeletedItem> deletedItems(const QString& folderPath);
    // Removes the leading delete markers of each item (of every file below a folder), in slices of 1000,
    // one after another. The first failure ends it; slices already removed stay removed.
    void restoreDeletedItems(const QList<S3DeletedItem>& items);
    // The keys among the entries (in listing order) that were deleted and can come back, each with the
    // leading run of delete markers to remove; keys ending in "/" are never deleted files.
    [[nodiscard]] static QList<DeletedFile> deletedFileMarkers(const QList<VersionEntry>& entries);

    // Stores an upload page for the folder under uploadPagePrefix and returns a presigned link to it, valid
    // until the earlier of the page's and the link's expiry. Pages of the bucket whose expiry has passed are
    // removed first. Throws S3Error::uploadRequestNeedsAFolder, S3Error::uploadRequestsUnsupported (R2), the
    // credential sources' errors and the page's storing failure.
    [[nodiscard]] SignedLink createUploadPage(const QString& folderPath,
                                              const std::optional<QString>& message,
                                              qint64 lifetimeSeconds) override;
    // Deletes the bucket's upload pages whose names carry a past expiry; failures are ignored.
    void removeExpiredUploadPages(const QString& bucket);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void createBucket(const QString& bucket, const QString& path);
    void createFolderMarker(const QString& bucket, const QString& key);

    // One object (or one version of it) copied on the server, streamed beyond the copy limit. A CopyObject
    // request, once sent, is waited for even when the job is cancelled meanwhile: the server completes it
    // either way, and the caller must know whether it did.
    void copyObject(const QString& sourceBucket, const QString& sourceKey,
                    const std::optional<QString>& versionID, qint64 sizeInBytes,
                    const QString& destinationBucket, const QString& destinationKey);

    // The MIME type sent for a key: the type database's for its extension, else genericContentType.
    [[nodiscard]] static QString contentTypeForKey(const QString& key);
    // The type of bytes of no known kind, which empty objects such as folder markers are sent with too.
    static const QString genericContentType;
    // The display text of an "x-amz-storage-class" value.
    [[nodiscard]] static QString storageClassName(const std::optional<QString>& storageClass);

private:
    [[nodiscard]] FileItem lookUp(const QString& path);
    // A bucket, or a folder's marker, refused when looksUpName finds the name taken.
    void makeFolder(const QString& path, bool looksUpName);
    // Notes the page's keys and prefixes and answers its continuation token, refusing one that goes round or
    // no longer moves on (S3ListingPages).
    [[nodiscard]] static std::optional<QString> followedToken(S3ListingPages& pages, const ListPage& page);
    // The seconds asked, at most maximumLinkLifetime and the whole seconds the keys have left, at least one.
    [[nodiscard]] static qint64 signedLifetime(qint64 requested, const AWSCredentials& keys,
                                               const QDateTime& date);
    [[nodiscard]] QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    // A signed GET of the key, valid for the seconds asked within the limits, from the date given.
    [[nodiscard]] SignedLink presignedGET(const QString& bucket, const QString& key, qint64 validitySeconds,
                                          const QDateTime& date);
    [[nodiscard]] FileWriterPtr writerFor(const QString& path, std::optional<qint64> expectedSize);
    void copyWithoutMapping(const QString& sourcePath, const QString& destinationPath,
                            const CopyProgressCallback& progress);
    static void sendDeleteObjects(S3Client& client, const QList<ObjectVersion>& objects,
                                  const QString& bucket);
    void sendCopyObject(const QString& sourceBucket, const QString& sourceKey,
                        const std::optional<QString>& versionID, const QString& destinationBucket,
                        const QString& destinationKey);
    void streamedCopy(const QString& sourceBucket, const QString& sourceKey,
                      const std::optional<QString>& versionID, qint64 sizeInBytes,
                      const QString& destinationBucket, const QString& destinationKey);
    void refuseCopyOntoItself(const QString& sourcePath, const QString& destinationPath) const;
    void searchBucket(const QString& bucket, const QString& prefix,
                      const std::function<bool(QList<FileItem>)>& sink);

    QString m_id;
    QString m_displayName;
    QString m_rootPath;
    std::shared_ptr<S3Client> m_client;
    std::optional<QString> m_pinnedBucket;
    QString m_newBucketRegion;
    S3Limits m_limits;
    Clock m_clock;
};

} // namespace Pallesk
