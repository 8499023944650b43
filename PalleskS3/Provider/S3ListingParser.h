#pragma once

#include "S3FileVersion.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One bucket of the account's bucket list; the region when the service names it.
struct S3ListedBucket {
    QString name;
    std::optional<QString> region;

    friend bool operator==(const S3ListedBucket&, const S3ListedBucket&) = default;
};

// One object of a ListObjectsV2 page.
struct S3ObjectEntry {
    QString key;
    qint64 sizeInBytes = 0;
    std::optional<QDateTime> modifiedAt;

    friend bool operator==(const S3ObjectEntry&, const S3ObjectEntry&) = default;
};

// One ListObjectsV2 page; the token only when the listing goes on.
struct S3ListPage {
    QList<S3ObjectEntry> entries;
    QStringList commonPrefixes;
    std::optional<QString> nextContinuationToken;
};

// One version or delete marker of a version listing.
struct S3VersionEntry {
    QString key;
    S3FileVersion version;
};

// One ListObjectVersions page. A document other than ListVersionsResult (a service without versions may
// answer with a plain object listing) is no version listing and holds nothing. The markers only when the
// listing goes on.
struct S3VersionPage {
    bool isVersionListing = false;
    QList<S3VersionEntry> entries;
    QStringList prefixes;
    std::optional<QString> nextKeyMarker;
    std::optional<QString> nextVersionIDMarker;
};

// The first key a DeleteObjects answer says it could not delete: its code, and the key and message joined
// by ": ".
struct S3DeleteFailure {
    std::optional<QString> code;
    QString message;

    friend bool operator==(const S3DeleteFailure&, const S3DeleteFailure&) = default;
};

// Pure readers of the S3 answers that list things, one page (one answer) at a time, so what a listing holds
// at once is one page, however long it is. Keys and prefixes outside the prefix asked for are left out, so no
// deletion or copy reaches a key a server listed from elsewhere; what is unreadable is said by an empty
// answer, never by an exception.
namespace S3ListingParser {

// ListAllMyBucketsResult: the buckets in document order, those without a name left out; none when the
// answer is unreadable.
[[nodiscard]] QList<S3ListedBucket> parseBucketList(const QByteArray& body);
// ListBucketResult (ListObjectsV2); none when the answer is unreadable. Missing sizes are 0, unreadable
// dates empty.
[[nodiscard]] std::optional<S3ListPage> parseObjectListing(const QByteArray& body, const QString& prefix);
// ListVersionsResult; none when the answer is unreadable. A version without an identifier is "null".
[[nodiscard]] std::optional<S3VersionPage> parseVersionListing(const QByteArray& body, const QString& prefix);
// DeleteResult: the first failure it reports, if any (an unreadable answer reports none).
[[nodiscard]] std::optional<S3DeleteFailure> parseDeleteResult(const QByteArray& body);

// A number written in decimal, as sizes are in listings and headers; none when absent, empty or unreadable.
[[nodiscard]] std::optional<qint64> decimal(const std::optional<QString>& text);

} // namespace S3ListingParser

} // namespace Pallesk
