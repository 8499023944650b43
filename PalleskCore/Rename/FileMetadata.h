#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pallesk {

// Facts read from a file's contents for rename tokens; every field may be absent.
struct FileMetadata {
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> takenAt;
    std::optional<QString> camera;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> title;
    std::optional<qint64> trackNumber;
    std::optional<qint64> year;

    friend bool operator==(const FileMetadata&, const FileMetadata&) = default;
};

} // namespace Pallesk
