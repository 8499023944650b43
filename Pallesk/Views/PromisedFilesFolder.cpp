/*
 * Makes and empties the drop folders with direct POSIX calls. A new folder is made inside a common
 * parent, and both are checked after they exist, the parent less strictly. Removal works through
 * open descriptors, from the deepest folder upwards. Failures come back as an absent or false
 * result.
 */
#include "PromisedFilesFolder.h"

#include "LocalPath.h"

#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::PromisedFilesFolder {

namespace {

// A folder that is really ours: not a link, a folder, owned by us, and writable by nobody else.
bool isPrivateFolder(const QByteArray& path, bool requireOwnerOnly)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    // The parent may be readable by others, so 0755 passes and 0775 does not; a drop folder must
    // grant them nothing, as 0700 does.
    const mode_t others = requireOwnerOnly ? (S_IRWXG | S_IRWXO) : (S_IWGRP | S_IWOTH);
    return (status.st_mode & others) == 0;
}

// Makes each missing folder of the path with mode 0700; existing ones stay as they are.
bool makeFolders(const QByteArray& path)
{
    // For "/a/b/c" the loop tries "/a" and "/a/b". Its results are ignored because a missing
    // ancestor makes the last mkdir fail.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    // EEXIST is also reported for a file or a link, so the caller still has to check what is
    // there.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// Takes over folderFd and closes it on every path. A failed entry does not stop the rest from
// being removed.
bool removeContents(int folderFd)
{
    DIR* listing = ::fdopendir(folderFd);
    if (!listing) {
        ::close(folderFd);
        return false;
    }
    bool removedAll = true;
    while (dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat status {};
        // A link to a folder is seen as a link here, so it is unlinked and its target is not
        // entered.
        if (::fstatat(::dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            removedAll = false;
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            const int child =
                ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !removeContents(child) || ::unlinkat(::dirfd(listing), name, AT_REMOVEDIR) != 0)
                removedAll = false;
        } else if (::unlinkat(::dirfd(listing), name, 0) != 0) {
            removedAll = false;
        }
    }
    ::closedir(listing);
    return removedAll;
}

} // namespace

QString dropsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Pallesk/Pallesk Drops");
}

std::optional<QString> make()
{
    const QByteArray parent = LocalPath::toBytes(dropsFolder());
    if (!makeFolders(parent) || !isPrivateFolder(parent, false))
        return std::nullopt;
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    QByteArray pattern = parent + "/XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    if (!isPrivateFolder(pattern, true)) {
        ::rmdir(pattern.constData());
        return std::nullopt;
    }
    return LocalPath::fromBytes(pattern);
}

bool remove(const QString& folder)
{
    const QByteArray path = LocalPath::toBytes(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    // The result can be ignored: rmdir fails on a folder that still has entries.
    removeContents(fd);
    return ::rmdir(path.constData()) == 0;
}

} // namespace Pallesk::PromisedFilesFolder
