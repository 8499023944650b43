#pragma once

#include "FileItemStatus.h"
#include "FileTag.h"
#include "SharedOptional.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// One entry of a folder listing, or the answer for one path. A plain value: only displayName changes after
// construction; a changed item is a new record. The path is the item's identity. The fields most items leave
// absent are SharedOptionals, one pointer wide, so that a folder of many items stays small.
class FileItem {
public:
    FileItem() = default;
    FileItem(QString path, QString name, bool isDirectory, bool isPackage, bool isSymbolicLink, bool isHidden,
             std::optional<qint64> sizeInBytes, std::optional<QDateTime> modifiedAt,
             std::optional<QString> contentType, QList<FileTag> tags, std::optional<QString> kindDescription,
             std::optional<QString> symbolName, std::optional<FileItemStatus> status,
             std::optional<FileCloudStatus> cloudStatus);

    QString path;
    QString name;
    bool isDirectory = false;
    bool isPackage = false;
    bool isSymbolicLink = false;
    bool isHidden = false;
    std::optional<qint64> sizeInBytes;
    std::optional<QDateTime> modifiedAt;
    SharedOptional<QString> contentType;
    QList<FileTag> tags;
    SharedOptional<QString> kindDescription;
    SharedOptional<QString> symbolName;
    SharedOptional<FileItemStatus> status;
    std::optional<FileCloudStatus> cloudStatus;
    SharedOptional<QString> displayName;

    [[nodiscard]] const QString& id() const { return path; }
    // A directory that is not a package: opened as a folder and sorted ahead of all others.
    [[nodiscard]] bool isFolder() const { return isDirectory && !isPackage; }
    // displayName when present (even when empty), else name.
    [[nodiscard]] QString shownName() const { return displayName ? *displayName : name; }
    // Text after the last "." of the name; empty without a "." or when the only "." is the first character.
    [[nodiscard]] QString pathExtension() const;

    // A copy with a new content type and, where given, a new link flag, hidden flag and size; every other
    // field (displayName included) stays. An absent argument leaves its field unchanged.
    [[nodiscard]] FileItem updating(std::optional<std::optional<QString>> contentType,
                                    std::optional<bool> isSymbolicLink = std::nullopt,
                                    std::optional<bool> isHidden = std::nullopt,
                                    std::optional<std::optional<qint64>> sizeInBytes = std::nullopt) const;

    friend bool operator==(const FileItem&, const FileItem&) = default;
};

size_t qHash(const FileItem& item, size_t seed = 0) noexcept;

// The path-extension rule shared by items and file naming: the text after the last "."; none when there is
// no "." or the only "." is the first character; empty when the name ends in ".".
[[nodiscard]] QString pathExtensionOf(const QString& name);

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FileItem)
