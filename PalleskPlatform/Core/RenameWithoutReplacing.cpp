/*
 * Asks the kernel for a rename that refuses an existing destination, and checks for one itself
 * only when that call reports EINVAL.
 */
#include "RenameWithoutReplacing.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace Pallesk {

int renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    return renameWithoutReplacingAt(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
}

int renameWithoutReplacingAt(int fromFolderFd, const char* from, int toFolderFd, const char* to)
{
    if (::renameat2(fromFolderFd, from, toFolderFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    struct stat existing {};
    // The link itself is looked at, so even a dangling link at the destination counts as existing.
    if (::fstatat(toFolderFd, to, &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolderFd, from, toFolderFd, to) == 0 ? 0 : errno;
}

} // namespace Pallesk
