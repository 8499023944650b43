// Object versions and deleted items of S3FileSystemProvider: the versioning state of a bucket, the versions
// of one file and their restore, the files and folders deleted from a folder and their restore by removing
// delete markers. A service without version listings shows no versions and no deleted items.
#include "S3FileSystemProvider.h"

#include "CancellationToken.h"
#include "FileSystemProviderError.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3ListingPages.h"
#include "S3XMLElement.h"

#include <QSet>

namespace Pallesk {

namespace {

// The most delete markers that restoreDeletedItems hands to one deleteObjects call; S3 itself
// takes at most 1000 keys in one multi-object delete, so a larger slice would be refused.
constexpr qsizetype restoreSliceSize = 1000;

// Runs work; its failure leaves mapped for the path.
template <class Work> auto mappedFor(const QString& path, Work&& work)
{
    try {
        return work();
    } catch (...) {
        // The catch-all takes a CancellationError as well, so providerError decides what a caller
        // sees after a cancelled listing or copy.
        std::rethrow_exception(S3FileSystemProvider::providerError(std::current_exception(), path));
    }
}

} // namespace

// MARK: Versions of one file

bool S3FileSystemProvider::isVersioningEnabled(const QString& path)
{
    const auto bucket = bucketAndKey(path).name;
    if (!bucket)
        return false;
    S3Request request;
    request.bucket = *bucket;
    // A query item without a value names the bucket's versioning subresource, so the answer is the
    // versioning state and not a listing of objects.
    request.query.insert(QStringLiteral("versioning"), QString());
    S3Response response;
    try {
        response = m_client->request(request);
    } catch (const CancellationError&) {
        // A cancel has to leave here on its own; the catch-all below would turn it into the answer
        // that the bucket has no versioning.
        throw;
    } catch (...) {
        return false;
    }
    const auto root = S3XMLElement::parse(response.body);
    const auto status = root ? root->child(QStringLiteral("Status")) : std::nullopt;
    // Suspended counts too, because versions kept before the suspension are still there to list
    // and restore. A bucket that was never versioned answers without a Status element, which gives
    // false.
    return status &&
           (status->text == QStringLiteral("Enabled") || status->text == QStringLiteral("Suspended"));
}

QList<S3FileVersion> S3FileSystemProvider::versions(const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    if (!bucket || key.isEmpty())
        return {};
    // The bindings are captured by name because C++17 lambdas can't capture structured bindings
    // through a default capture.
    return mappedFor(path, [&, &bucket = bucket, &key = key] {
        QList<S3FileVersion> result;
        if (const auto listing = listVersions(*bucket, key, std::nullopt)) {
            for (const VersionEntry& entry : listing->entries) {
                // The key goes to listVersions as a prefix, so a listing for "a.txt" also brings
                // the versions of "a.txt.bak"; only exact matches belong to this file.
                if (entry.key == key)
                    result.append(entry.version);
            }
        }
        return result;
    });
}

void S3FileSystemProvider::restoreVersion(const S3FileVersion& version, const QString& path)
{
    const auto [bucket, key] = bucketAndKey(path);
    // A delete marker has no content to copy, so it is turned away together with paths that name
    // no object.
    if (!bucket || key.isEmpty() || version.isDeleteMarker)
        throw FileSystemProviderError::operationFailed(
            path, QStringLiteral("Only a file’s earlier versions can be restored."));
    mappedFor(path, [&, &bucket = bucket, &key = key] {
        // The old version is copied onto its own key and so becomes the newest one; nothing is
        // removed, and the restore can itself be undone from the version list.
        copyObject(*bucket, key, version.versionID, version.sizeInBytes, *bucket, key);
    });
}

// MARK: Deleted items

QList<S3FileSystemProvider::DeletedFile>
S3FileSystemProvider::deletedFileMarkers(const QList<VersionEntry>& entries)
{
    // Keeps the keys in the order of the listing, since QHash iterates in no fixed order.
    QStringList order;
    QHash<QString, QList<VersionEntry>> byKey;
    for (const VersionEntry& entry : entries) {
        auto found = byKey.find(entry.key);
        if (found == byKey.end()) {
            order.append(entry.key);
            found = byKey.insert(entry.key, {});
        }
        found->append(entry);
    }
    QList<DeletedFile> result;
    for (const QString& key : order) {
        // Keys ending in a slash are folder placeholders, not files, and get no row and no restore
        // of their own.
        if (key.endsWith(u'/'))
            continue;
        const QList<VersionEntry>& keyEntries = byKey[key];
        // Counts the markers ahead of the newest real version, which relies on S3 listing the
        // versions of a key newest first. Marker, marker, version gives a run of 2 and the file is
        // deleted; version, marker gives 0 and the file is live; markers alone fill the whole
        // list, and there is nothing to bring back. The whole run is returned because any marker
        // left in front would keep the file hidden.
        qsizetype run = 0;
        while (run < keyEntries.size() && keyEntries[run].version.isDeleteMarker)
            ++run;
        if (run > 0 && run < keyEntries.size())
            result.append({key, keyEntries.first(run)});
    }
    return result;
}

QList<S3DeletedItem> S3FileSystemProvider::deletedItems(const QString& folderPath)
{
    const auto [bucket, key] = bucketAndKey(folderPath);
    if (!bucket)
        return {};
    return mappedFor(folderPath, [&, bucket = *bucket, key = key] {
        // The slash limits the listing to what lies inside the folder; at the top of a bucket the
        // prefix stays empty.
        const QString prefix = key.isEmpty() ? QString() : key + u'/';
        const QString listed = providerPath(bucket, key);
        const auto listing = listVersions(bucket, prefix, QStringLiteral("/"));
        if (!listing)
            return QList<S3DeletedItem>();
        // The version listing names the prefixes of live folders too, so the current listing is
        // read in full, page by page, and only prefixes missing from it count as deleted folders.
        QSet<QString> currentPrefixes;
        S3ListingPages pages;
        std::optional<QString> token;
        do {
            checkCancelled();
            const ListPage page = listPage(bucket, prefix, QStringLiteral("/"), std::nullopt, token);
            for (const QString& common : page.commonPrefixes)
                currentPrefixes.insert(common);
            token = followedToken(pages, page);
        } while (token);

        // Rows that don't round-trip through the path model would restore some other key.
        const auto standsForItself = [&](const QString& itemKey) {
            return isRoundTrippingKey(itemKey) && providerPath(bucket, itemKey) != listed;
        };
        QList<S3DeletedItem> folders;
        for (const QString& common : listing->prefixes) {
            if (currentPrefixes.contains(common) || !standsForItself(common))
                continue;
            // A common prefix carries neither a date nor a size, so folder rows have none.
            folders.append(
                {providerPath(bucket, common), itemName(common), true, std::nullopt, std::nullopt});
        }
        QList<S3DeletedItem> files;
        for (const DeletedFile& deleted : deletedFileMarkers(listing->entries)) {
            if (!standsForItself(deleted.key))
                continue;
            // The first marker is the newest, so the row shows the time of the latest deletion.
            S3DeletedItem item{providerPath(bucket, deleted.key), itemName(deleted.key), false,
                               deleted.markers.first().version.modifiedAt, std::nullopt};
            // The first entry of this key that isn't a marker is the version that a restore brings
            // back, so its size is the one to show.
            for (const VersionEntry& entry : listing->entries) {
                if (entry.key == deleted.key && !entry.version.isDeleteMarker) {
                    item.sizeInBytes = entry.version.sizeInBytes;
                    break;
                }
            }
            files.append(item);
        }
        return folders + files;
    });
}

void S3FileSystemProvider::restoreDeletedItems(const QList<S3DeletedItem>& items)
{
    for (const S3DeletedItem& item : items) {
        const auto [bucket, key] = bucketAndKey(item.path);
        if (!bucket || key.isEmpty())
            continue;
        mappedFor(item.path, [&, bucket = *bucket, key = key] {
            // The slash keeps a restore of "photos" away from "photos-old/". Without a delimiter
            // the listing also reaches into subfolders, so a folder comes back with everything
            // below it.
            const QString prefix = item.isFolder ? key + u'/' : key;
            QList<VersionEntry> kept;
            if (const auto listing = listVersions(bucket, prefix, std::nullopt)) {
                for (const VersionEntry& entry : listing->entries) {
                    if (item.isFolder || entry.key == key)
                        kept.append(entry);
                }
            }
            QList<ObjectVersion> markers;
            // The versions are listed afresh here, so a file that has come back since the rows
            // were shown has no leading markers and is left alone.
            for (const DeletedFile& deleted : deletedFileMarkers(kept)) {
                for (const VersionEntry& marker : deleted.markers)
                    markers.append({deleted.key, marker.version.versionID});
            }
            for (qsizetype start = 0; start < markers.size(); start += restoreSliceSize) {
                checkCancelled();
                // Deleting a marker by its version ID removes the marker itself; a delete without
                // the ID would add another one. With 2500 markers the slices hold 1000, 1000 and
                // 500, and those already sent stay restored if a later one fails or is cancelled.
                deleteObjects(markers.mid(start, restoreSliceSize), bucket);
            }
        });
    }
}

} // namespace Pallesk
