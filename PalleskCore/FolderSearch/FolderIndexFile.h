#pragma once

#include "FolderIndexRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The saved copy of the folder index: a versioned binary file (QDataStream) holding when it was made, the
// roots it covers and the records. Written whole to a temporary file and renamed over the old one, so a
// crash leaves the old copy or the new one; a copy that is unreadable, of another version, or cut short reads
// as absent.
namespace FolderIndexFile {

struct Saved {
    QDateTime savedAt;
    QStringList roots;
    FolderIndexRecords records;
};

inline constexpr quint32 version = 1;

// Throws an Error naming the file when it cannot be written.
void save(const QString& path, const Saved& saved);
[[nodiscard]] std::optional<Saved> load(const QString& path);

} // namespace FolderIndexFile

} // namespace Pallesk
