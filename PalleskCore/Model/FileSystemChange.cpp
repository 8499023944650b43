/*
 * Sends a change through the shared notification center as a QVariant, and takes it out again
 * under the same key.
 */
#include "FileSystemChange.h"

#include "NotificationCenter.h"

#include <QVariant>

namespace Pallesk {

namespace {
const QString changeKey = QStringLiteral("change");
}

void FileSystemChange::post() const
{
    NotificationCenter::shared().post(Notifications::fileSystemDidChange, nullptr,
                                      {{changeKey, QVariant::fromValue(*this)}});
}

std::optional<FileSystemChange> FileSystemChange::from(const Notification& notification)
{
    const auto value = notification.userInfo.value(changeKey);
    // The type must match exactly, not just convert; a missing key gives an invalid value, which
    // fails here too.
    if (!value.canConvert<FileSystemChange>() || value.metaType() != QMetaType::fromType<FileSystemChange>())
        return std::nullopt;
    return value.value<FileSystemChange>();
}

} // namespace Pallesk
