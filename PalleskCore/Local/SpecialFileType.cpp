/*
 * Tests the file-type bits of a stat mode one kind after another; permission bits play no part,
 * and a mode matching none gives no type.
 */
#include "SpecialFileType.h"

#include <sys/stat.h>

namespace Pallesk {

std::optional<QString> specialFileType(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("inode/fifo");
    if (S_ISSOCK(mode))
        return QStringLiteral("inode/socket");
    if (S_ISCHR(mode))
        return QStringLiteral("inode/chardevice");
    if (S_ISBLK(mode))
        return QStringLiteral("inode/blockdevice");
    return std::nullopt;
}

} // namespace Pallesk
