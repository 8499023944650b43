/*
 * Turns the XML bodies of S3 answers into plain values, without sending requests or keeping state
 * between calls. Each parser reads the document's root, picks out the child elements it knows and
 * drops entries that lack a key or name. The two object listings also drop keys and prefixes
 * outside the requested prefix, and pass on a continuation only if the answer says that it is
 * truncated. Optional results keep an unreadable document apart from a readable one that lists
 * nothing.
 */
#include "S3ListingParser.h"

#include "S3Dates.h"
#include "S3XMLElement.h"

namespace Pallesk::S3ListingParser {

namespace {

// None means that the element is absent; an element that is there without text gives an empty
// string.
std::optional<QString> childText(const S3XMLElement& element, const QString& name)
{
    if (const auto child = element.child(name))
        return child->text;
    return std::nullopt;
}

// Only the exact text "true" counts, so a missing element means that the listing ends here.
bool isTruncated(const S3XMLElement& root)
{
    return childText(root, QStringLiteral("IsTruncated")) == QStringLiteral("true");
}

// The prefixes of the CommonPrefixes elements that lie within the prefix.
QStringList commonPrefixes(const S3XMLElement& root, const QString& prefix)
{
    QStringList prefixes;
    for (const auto& common : root.allChildren(QStringLiteral("CommonPrefixes"))) {
        const auto text = childText(common, QStringLiteral("Prefix"));
        // For the prefix "photos/", "photos/2024/" is kept and "music/" is dropped.
        if (text && text->startsWith(prefix))
            prefixes.append(*text);
    }
    return prefixes;
}

// Gets every child of the root, so elements such as IsTruncated arrive here too and are turned
// away by name.
std::optional<S3VersionEntry> versionEntry(const S3XMLElement& element)
{
    const bool isMarker = element.name == QStringLiteral("DeleteMarker");
    if (!isMarker && element.name != QStringLiteral("Version"))
        return std::nullopt;
    const auto key = childText(element, QStringLiteral("Key"));
    if (!key)
        return std::nullopt;
    S3VersionEntry entry;
    entry.key = *key;
    entry.version.versionID =
        childText(element, QStringLiteral("VersionId")).value_or(QStringLiteral("null"));
    if (const auto date = childText(element, QStringLiteral("LastModified")))
        entry.version.modifiedAt = parseISO8601Date(*date);
    // S3 gives delete markers no size, so theirs ends up as 0.
    entry.version.sizeInBytes = decimal(childText(element, QStringLiteral("Size"))).value_or(0);
    entry.version.isLatest = childText(element, QStringLiteral("IsLatest")) == QStringLiteral("true");
    entry.version.isDeleteMarker = isMarker;
    return entry;
}

} // namespace

// The whole text must be a number that fits in 64 bits: "1024" gives 1024, while "12kB" or a
// number too large gives none rather than a partial value.
std::optional<qint64> decimal(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QList<S3ListedBucket> parseBucketList(const QByteArray& body)
{
    const auto root = S3XMLElement::parse(body);
    const auto buckets = root ? root->child(QStringLiteral("Buckets")) : std::nullopt;
    // An unreadable answer and one without a Buckets element look the same to the caller: an empty
    // list.
    if (!buckets)
        return {};
    QList<S3ListedBucket> listed;
    for (const auto& bucket : buckets->allChildren(QStringLiteral("Bucket"))) {
        auto name = childText(bucket, QStringLiteral("Name"));
        if (!name)
            continue;
        listed.append({std::move(*name), childText(bucket, QStringLiteral("BucketRegion"))});
    }
    return listed;
}

std::optional<S3ListPage> parseObjectListing(const QByteArray& body, const QString& prefix)
{
    const auto root = S3XMLElement::parse(body);
    if (!root)
        return std::nullopt;
    S3ListPage page;
    for (const auto& contents : root->allChildren(QStringLiteral("Contents"))) {
        const auto key = childText(contents, QStringLiteral("Key"));
        if (!key || !key->startsWith(prefix))
            continue;
        S3ObjectEntry entry;
        entry.key = *key;
        entry.sizeInBytes = decimal(childText(contents, QStringLiteral("Size"))).value_or(0);
        if (const auto date = childText(contents, QStringLiteral("LastModified")))
            entry.modifiedAt = parseISO8601Date(*date);
        page.entries.append(entry);
    }
    page.commonPrefixes = commonPrefixes(*root, prefix);
    // The token is read only from a truncated page, so one sent with the last page can't make the
    // caller go on.
    if (isTruncated(*root))
        page.nextContinuationToken = childText(*root, QStringLiteral("NextContinuationToken"));
    return page;
}

std::optional<S3VersionPage> parseVersionListing(const QByteArray& body, const QString& prefix)
{
    const auto root = S3XMLElement::parse(body);
    if (!root)
        return std::nullopt;
    S3VersionPage page;
    // The page returned here is empty with its flag unset, which lets the caller tell a service
    // without version listings from an answer that could not be read.
    if (root->name != QStringLiteral("ListVersionsResult"))
        return page;
    page.isVersionListing = true;
    // Walking all children, not one element name at a time, keeps versions and delete markers in
    // the order in which the service mixed them.
    for (const S3XMLElement& child : root->children) {
        auto entry = versionEntry(child);
        if (entry && entry->key.startsWith(prefix))
            page.entries.append(std::move(*entry));
    }
    page.prefixes = commonPrefixes(*root, prefix);
    const auto nextKey = childText(*root, QStringLiteral("NextKeyMarker"));
    // The version marker has a meaning only together with a key marker, so both stay empty without
    // the key. A key marker may come without a version marker.
    if (isTruncated(*root) && nextKey) {
        page.nextKeyMarker = nextKey;
        page.nextVersionIDMarker = childText(*root, QStringLiteral("NextVersionIdMarker"));
    }
    return page;
}

std::optional<S3DeleteFailure> parseDeleteResult(const QByteArray& body)
{
    const auto root = S3XMLElement::parse(body);
    if (!root)
        return std::nullopt;
    const auto error = root->child(QStringLiteral("Error"));
    if (!error)
        return std::nullopt;
    // Collected as a list so that the separator appears only between two texts: "a.txt" and
    // "Access Denied" give "a.txt: Access Denied", and a lone message stands as it is.
    QStringList message;
    if (const auto key = childText(*error, QStringLiteral("Key")))
        message.append(*key);
    if (const auto text = childText(*error, QStringLiteral("Message")))
        message.append(*text);
    return S3DeleteFailure{childText(*error, QStringLiteral("Code")), message.join(QStringLiteral(": "))};
}

} // namespace Pallesk::S3ListingParser
