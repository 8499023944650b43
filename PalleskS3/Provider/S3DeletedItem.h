#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace Pallesk {

// A file or sub-folder of a versioned bucket that was deleted and can come back: a file's newest entries are
// delete markers with a real version behind them; a folder has versions below it and no current object.
struct S3DeletedItem {
    QString path;
    QString name;
    bool isFolder = false;
    // A file's newest delete marker; none for folders.
    std::optional<QDateTime> deletedAt;
    // A file's newest real version; none for folders.
    std::optional<qint64> sizeInBytes;

    friend bool operator==(const S3DeletedItem&, const S3DeletedItem&) = default;
};

inline size_t qHash(const S3DeletedItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.path, item.name, item.isFolder,
                      item.deletedAt ? item.deletedAt->toMSecsSinceEpoch() : -1,
                      item.sizeInBytes.value_or(-1));
}

} // namespace Pallesk
