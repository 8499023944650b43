#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The file access of the disc readers: whole reads of small control files and folder listings, all through
// lossless local paths. Blocking; off the main thread.
namespace DiscFiles {

// Control files larger than this are not read (no real one comes near it).
inline constexpr qint64 wholeReadLimit = 16 * 1024 * 1024;

// The contents of the regular file at path, or none when it is missing, not a regular file (a FIFO is never
// waited on), unreadable or not smaller than wholeReadLimit.
[[nodiscard]] std::optional<QByteArray> readWhole(const QString& path);

// The names in a folder, in listing order, hidden ones included; empty when it cannot be listed.
[[nodiscard]] QStringList entryNames(const QString& folderPath);

struct SizedEntry {
    QString name;
    // The size of a regular file (links followed); 0 for anything else or when it cannot be had.
    qint64 size = 0;
};
// The entries of a folder with their sizes, from one listing; empty when it cannot be listed.
[[nodiscard]] QList<SizedEntry> sizedEntries(const QString& folderPath);

// Whether path names a regular file (links followed), and its size when it does.
[[nodiscard]] std::optional<qint64> regularFileSize(const QString& path);

} // namespace DiscFiles

} // namespace Pallesk
