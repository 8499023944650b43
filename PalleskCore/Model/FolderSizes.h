#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// The space taken by the items directly inside one folder.
struct FolderSizes {
    struct Entry {
        QString path;
        QString name;
        bool isFolder = false;
        qint64 sizeInBytes = 0;
        std::optional<QString> symbolName;
        // Folders at or inside this folder that could not be read: its size leaves out what they hold.
        int unreadableFolderCount = 0;
        // The folder itself could not be read: its size is unknown, not zero.
        bool isUnreadable = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString folderPath;
    QList<Entry> entries;
    // True when every entry has its final size; earlier reports of the same measurement are false.
    bool isComplete = false;
    // The folder itself could not be read (it has no entries then).
    bool isUnreadable = false;

    [[nodiscard]] qint64 totalSizeInBytes() const;
    // The folders at or inside the entries that could not be read, left out of the total.
    [[nodiscard]] int unreadableFolderCount() const;

    friend bool operator==(const FolderSizes&, const FolderSizes&) = default;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FolderSizes)
