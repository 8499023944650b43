#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The kind of an existing archive, judged by its file name alone (no file is read): a ZIP archive, another
// multi-file archive that libarchive reads (tar in every compression, 7-Zip, RAR, cpio, xar), or one
// gzip- or bzip2-compressed file. Suffixes compare without regard to case; compound tar suffixes come
// before ".gz" and ".bz2", and a name that is nothing but a suffix does not match that suffix.
enum class ArchiveFormat { zip, libarchive, gzip, bzip2 };

namespace ArchiveFormats {

// The format of a file name (a last path component), or none.
[[nodiscard]] std::optional<ArchiveFormat> of(const QString& fileName);
// The name without its archive suffix, in its own case; the name itself when no suffix matches.
[[nodiscard]] QString baseName(const QString& fileName);
// Whether a pane opens a file of this name as a folder: zip and libarchive formats only.
[[nodiscard]] bool canBrowse(const QString& fileName);

} // namespace ArchiveFormats

} // namespace Pallesk
