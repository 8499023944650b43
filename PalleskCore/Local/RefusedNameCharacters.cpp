/*
 * Finds what a folder's file system refuses by asking statfs for its type. FAT and exFAT types
 * settle it at once; a FUSE type says nothing of the format beneath, so the mounted device's first
 * sector is read and checked. A failure at any step gives the empty answer, the same as for a file
 * system that refuses nothing more.
 */
#include "RefusedNameCharacters.h"

#include "LocalPath.h"
#include "MountTable.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Pallesk::RefusedNameCharacters {

namespace {

constexpr long msdosMagic = 0x4d44;
constexpr long exfatMagic = 0x2011bab0;
constexpr long fuseMagic = 0x65735546;

// The first sector of the device a FUSE block mount holds the folder on; empty where it cannot be read.
QByteArray fuseDeviceSector(const QString& folderPath)
{
    const QString real = QFileInfo(folderPath).canonicalFilePath();
    if (real.isEmpty())
        return {};
    const auto mount = MountTable::holding(MountTable::current(), LocalPath::toBytes(real));
    // The source must be an absolute path, since it is opened as a device next.
    if (!mount || !mount->type.startsWith("fuseblk") || !mount->source.startsWith('/'))
        return {};
    const int fd = ::open(mount->source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray sector(512, '\0');
    const ssize_t read = ::pread(fd, sector.data(), sector.size(), 0);
    ::close(fd);
    // A short read counts as a failure, so callers get 512 bytes or none.
    return read == sector.size() ? sector : QByteArray();
}

} // namespace

QString fat()
{
    QString refused = QStringLiteral("\"*:<>?\\|");
    for (char16_t c = 1; c < 0x20; ++c)
        refused += QChar(c);
    return refused;
}

bool isFATBootSector(const QByteArray& sector)
{
    // The size test comes first because at() needs 510 and 511 in range.
    if (sector.size() < 512 || sector.at(510) != '\x55' || sector.at(511) != '\xaa')
        return false;
    return sector.mid(3, 8) == "EXFAT   " || sector.mid(0x36, 3) == "FAT" || sector.mid(0x52, 5) == "FAT32";
}

QString ofFolder(const QString& folderPath)
{
    struct statfs info {};
    if (::statfs(LocalPath::toBytes(folderPath).constData(), &info) != 0)
        return {};
    if (info.f_type == msdosMagic || info.f_type == exfatMagic)
        return fat();
    if (info.f_type == fuseMagic && isFATBootSector(fuseDeviceSector(folderPath)))
        return fat();
    return {};
}

} // namespace Pallesk::RefusedNameCharacters
