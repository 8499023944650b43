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

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QString folderPath;
    QList<Entry> entries;
    // True when every entry has its final size; earlier reports of the same measurement are false.
    bool isComplete = false;

    [[nodiscard]] qint64 totalSizeInBytes() const;

    friend bool operator==(const FolderSizes&, const FolderSizes&) = default;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FolderSizes)
