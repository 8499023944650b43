#pragma once

#include "FileAttribute.h"
#include "FileItem.h"
#include "FilePermissions.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// The inspector's facts about one item; fields the source lacks stay absent.
struct FileDetails {
    FileItem item;
    std::optional<QDateTime> createdAt;
    std::optional<FilePermissions> permissions;
    std::optional<QString> ownerName;
    std::optional<QString> groupName;
    std::optional<QString> symbolicLinkDestination;
    std::optional<int> itemCount;
    QList<FileAttribute> additionalAttributes;
    // Heading of the extra rows; providers without one of their own give "Object".
    QString additionalAttributesTitle = QStringLiteral("Object");

    friend bool operator==(const FileDetails&, const FileDetails&) = default;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FileDetails)
