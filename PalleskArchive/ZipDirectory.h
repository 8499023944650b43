#pragma once

#include "Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace Pallesk {

// What a ZIP file's central directory says, read without libarchive and without touching member data: the
// number of member headers, the sum of their uncompressed sizes and whether any member is encrypted (bit 0
// of its general-purpose flag, in the directory or in the member's own local header). Only the file's last
// 65,557 bytes, at most 56 bytes of a ZIP64 end record, the central directory itself and, when the
// directory marks no member as encrypted, the first 8 bytes of each member's local header are read. The file
// is outside input: every read is bounded by the file's size, counts and offsets from the file never size an
// allocation beyond it, and sums or offsets that overflow end in ZipDirectoryError like any other damage.
// Prepended data (a self-extracting stub) is not allowed for: such a file is usually not a ZIP here.
struct ZipDirectory {
    qint64 entryCount = 0;
    qint64 uncompressedSizeInBytes = 0;
    bool isEncrypted = false;

    friend bool operator==(const ZipDirectory&, const ZipDirectory&) = default;

    // Blocking. Throws ZipDirectoryError, or FileSystemProviderError for a file that cannot be opened or
    // read. Without checksLocalHeaders only the directory's flags count (one read less per member, for a
    // caller that wants the sizes).
    [[nodiscard]] static ZipDirectory read(const QString& path, bool checksLocalHeaders = true);

    // A directory entry that a Unix zip made of a symbolic link (its external attributes say S_IFLNK).
    struct Link {
        // The name as stored, bytes without conversion.
        QByteArray name;
        quint64 localHeaderOffset = 0;
        quint64 compressedSize = 0;
        quint64 uncompressedSize = 0;
        quint32 crc = 0;

        friend bool operator==(const Link&, const Link&) = default;
    };
    // The symbolic links of the directory in its order, read as read() reads it (the same errors); entries
    // whose sizes need ZIP64 are left out (no link target is that long).
    [[nodiscard]] static std::vector<Link> symbolicLinks(const QString& path);
    // The same over a descriptor open for reading; path only names the file in errors.
    [[nodiscard]] static std::vector<Link> symbolicLinks(int fd, const QString& path);

    // Up to length bytes at offset of the open file (fewer at its end), read with pread, so the file's
    // position is left alone; none when a read fails (errno says why). Blocking.
    [[nodiscard]] static std::optional<QByteArray> readAt(int fd, quint64 offset, qint64 length);

    // The steps over bytes in memory.
    // An unsigned little-endian value of width 2, 4 or 8 at offset; none when it lies outside the bytes.
    [[nodiscard]] static std::optional<quint64> readLittleEndian(QByteArrayView bytes, qint64 offset,
                                                                 int width);
    // The offset in the tail of the end-of-central-directory signature nearest the end; none without one.
    [[nodiscard]] static std::optional<qint64> findEndOfCentralDirectory(QByteArrayView tail);
    // The walk over the central directory's file headers; throws ZipDirectoryError for a header cut off
    // inside its fixed fields or a total that overflows. Anything after the last header ends the walk.
    [[nodiscard]] static ZipDirectory summarizeEntries(QByteArrayView directory);
    // The symbolic links among the whole file headers at the start of the bytes (the walk's rules).
    [[nodiscard]] static std::vector<Link> linksAmong(QByteArrayView directory);
    // The first 8-byte value of the ZIP64 extra record (ID 0x0001) in the extra field at
    // [start, start + length) of the bytes; none when there is none.
    [[nodiscard]] static std::optional<quint64> zip64UncompressedSize(QByteArrayView bytes, qint64 start,
                                                                      qint64 length);
};

// The file holds no readable ZIP central directory. It has no text of its own: callers go on without the
// answer.
class ZipDirectoryError final : public Error {
public:
    [[nodiscard]] QString description() const override;
};

} // namespace Pallesk
