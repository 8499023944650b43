/*
 * Builds, copies and hashes listing entries. The hash runs as a chain: each field's result is the
 * seed for the next, so both the values and the field they stand in count. Optional fields first
 * mix in whether they are present, then their value.
 */
#include "FileItem.h"

#include <QHashFunctions>

namespace Pallesk {

namespace {

// Qt's own overloads for the field types, which this namespace's qHash overloads would hide.
using ::qHash;

size_t hashFlag(bool flag, size_t seed)
{
    return qHash(flag ? 1 : 0, seed);
}

template <class T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // An absent value hashes apart from every present one, the empty text included.
    return value ? qHash(*value, hashFlag(true, seed)) : hashFlag(false, seed);
}

template <class T> size_t hashOptional(const SharedOptional<T>& value, size_t seed)
{
    return value ? qHash(*value, hashFlag(true, seed)) : hashFlag(false, seed);
}

// Order counts, as it does when two lists are compared: the same tags in another order hash
// differently.
size_t hashTags(const QList<FileTag>& tags, size_t seed)
{
    return qHashRange(tags.cbegin(), tags.cend(), seed);
}

} // namespace

// displayName is not among the arguments and starts absent; it is set on the finished item.
FileItem::FileItem(QString path, QString name, bool isDirectory, bool isPackage, bool isSymbolicLink,
                   bool isHidden, std::optional<qint64> sizeInBytes, std::optional<QDateTime> modifiedAt,
                   std::optional<QString> contentType, QList<FileTag> tags,
                   std::optional<QString> kindDescription, std::optional<QString> symbolName,
                   std::optional<FileItemStatus> status, std::optional<FileCloudStatus> cloudStatus)
    : path(std::move(path)), name(std::move(name)), isDirectory(isDirectory), isPackage(isPackage),
      isSymbolicLink(isSymbolicLink), isHidden(isHidden), sizeInBytes(sizeInBytes),
      modifiedAt(std::move(modifiedAt)), contentType(std::move(contentType)), tags(std::move(tags)),
      kindDescription(std::move(kindDescription)), symbolName(std::move(symbolName)),
      status(std::move(status)), cloudStatus(cloudStatus)
{}

QString FileItem::pathExtension() const
{
    return pathExtensionOf(name);
}

// For the content type and size the outer optional says whether to change the field and the inner
// one is the new value, so an outer value holding an absent inner one clears the field.
FileItem FileItem::updating(std::optional<std::optional<QString>> newContentType,
                            std::optional<bool> newIsSymbolicLink, std::optional<bool> newIsHidden,
                            std::optional<std::optional<qint64>> newSizeInBytes) const
{
    FileItem copy = *this;
    if (newContentType)
        copy.contentType = *newContentType;
    if (newIsSymbolicLink)
        copy.isSymbolicLink = *newIsSymbolicLink;
    if (newIsHidden)
        copy.isHidden = *newIsHidden;
    if (newSizeInBytes)
        copy.sizeInBytes = *newSizeInBytes;
    return copy;
}

size_t qHash(const FileItemStatus& status, size_t seed) noexcept
{
    return hashOptional(status.label, hashFlag(status.isActive, seed));
}

// Covers the fields that equality compares, so equal items hash alike. A change of displayName
// changes the hash too.
size_t qHash(const FileItem& item, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, item.path, item.name);
    for (const bool flag : {item.isDirectory, item.isPackage, item.isSymbolicLink, item.isHidden})
        hash = hashFlag(flag, hash);
    hash = hashOptional(item.sizeInBytes, hash);
    hash = hashOptional(item.modifiedAt, hash);
    hash = hashOptional(item.contentType, hash);
    hash = hashTags(item.tags, hash);
    hash = hashOptional(item.kindDescription, hash);
    hash = hashOptional(item.symbolName, hash);
    hash = hashOptional(item.status, hash);
    hash = hashOptional(item.cloudStatus, hash);
    return hashOptional(item.displayName, hash);
}

QString pathExtensionOf(const QString& name)
{
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both -1 (no dot) and 0 (a leading dot): ".bashrc" has no extension, while
    // "archive.tar.gz" has its last dot at 11 and gives "gz".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

} // namespace Pallesk
