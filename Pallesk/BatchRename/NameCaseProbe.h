#pragma once

#include "FileSystemProvider.h"

#include <QString>

namespace Pallesk {

// Whether the names of a shown folder compare without regard to case. Only this computer's folders can:
// a folder with the casefold flag (FS_IOC_GETFLAGS), one on a vfat, exfat, hfsplus or cifs mount, or, on a
// FUSE mount (which shows as "fuseblk" or "fuse.*"), one where an entry's name with its case swapped, which
// no entry has, is still found. Other local folders and every other provider are case-sensitive. Blocking:
// call it off the main thread.
namespace NameCaseProbe {

[[nodiscard]] bool namesAreCaseInsensitive(const FileSystemProvider& provider, const QString& folderPath);
// The same test on a local folder path.
[[nodiscard]] bool localFolderIsCaseInsensitive(const QString& folderPath);

} // namespace NameCaseProbe

} // namespace Pallesk
