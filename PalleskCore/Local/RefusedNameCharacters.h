#pragma once

#include <QByteArray>
#include <QString>

namespace Pallesk {

// The characters that this computer's file systems refuse in names besides "/" and NUL. FAT and exFAT
// refuse `"*:<>?\|` and the control characters U+0001 to U+001F, whether the kernel drives them (told by
// statfs) or FUSE does (a "fuseblk" mount whose device starts with a FAT or exFAT boot sector, where that
// device can be read). Every other file system refuses nothing more. Blocking.
namespace RefusedNameCharacters {

[[nodiscard]] QString ofFolder(const QString& folderPath);
// The characters FAT and exFAT refuse.
[[nodiscard]] QString fat();
// Whether a volume's first sector is a FAT or exFAT boot sector.
[[nodiscard]] bool isFATBootSector(const QByteArray& sector);

} // namespace RefusedNameCharacters

} // namespace Pallesk
