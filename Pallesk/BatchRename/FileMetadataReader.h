#pragma once

#include "CancellationToken.h"
#include "FileItem.h"
#include "FileMetadata.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The file facts of rename tokens, read from this computer's files. Blocking: runs off the main thread and
// never fails; what cannot be read stays absent. The type comes from the name's extension alone (a PNG named
// .txt is no image), and no pixels are decoded:
// - every file: createdAt from statx's birth time;
// - images: Exif DateTimeOriginal (local time), Model (trimmed) and the pixel size through exiv2, or the size
//   QImageReader reads from the header when exiv2 knows no size;
// - audio and video: title, artist, album, track (MP4 trkn, else the first number of ID3 TRCK) and year
//   (©day, TDRC, TYER: the first four characters) through TagLib; a video's displayed size (its rotation
//   applied) and creation_time through libavformat.
namespace FileMetadataReader {

using ItemReader = std::function<FileMetadata(const FileItem& item)>;

// Folders that are not packages are left out; at most 8 files are read at once. After a cancellation the
// files being read finish and no new one starts.
[[nodiscard]] QHash<QString, FileMetadata> read(const QList<FileItem>& items, const CancellationToken& token,
                                                const ItemReader& readItem = {});
[[nodiscard]] FileMetadata readItem(const FileItem& item);
// "yyyy:MM:dd HH:mm:ss" in local time; nothing for any other text.
[[nodiscard]] std::optional<QDateTime> parseExifDate(const QString& text);

inline constexpr int filesAtOnce = 8;

} // namespace FileMetadataReader

} // namespace Pallesk
