#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>

#include <optional>

namespace Pallesk {

struct Notification;

// The folders of one provider that changed; carried by "Pallesk.FileSystemDidChange".
struct FileSystemChange {
    QString providerID;
    QSet<QString> folderPaths;

    friend bool operator==(const FileSystemChange&, const FileSystemChange&) = default;

    // Posts "Pallesk.FileSystemDidChange" with this change in the userInfo key "change" (from any thread).
    void post() const;
    // The change carried by a notification; absent when it carries none.
    [[nodiscard]] static std::optional<FileSystemChange> from(const Notification& notification);
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FileSystemChange)
