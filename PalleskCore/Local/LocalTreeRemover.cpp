#include "LocalTreeRemover.h"

#include "DirectoryReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Pallesk::LocalTreeRemover {

namespace {

int removeAt(int parentFd, const char* name, bool makeWritable, dev_t parentDevice, bool isTop)
{
    struct stat status {};
    if (::fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
    // A folder of another file system is a mount point: its contents are not ours to remove.
    const bool isMountPoint = !isTop && status.st_dev != parentDevice;
    if (!isMountPoint) {
        UniqueFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd && makeWritable && errno == EACCES && ::fchmodat(parentFd, name, 0700, 0) == 0)
            fd.reset(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd)
            return errno;
        if (makeWritable && (status.st_mode & 0700) != 0700)
            (void)::fchmod(fd.get(), (status.st_mode & 07777) | 0700);
        DirectoryReader reader(std::move(fd));
        if (!reader.isOpen())
            return reader.error();
        // Names are read first: removing entries while reading a folder may hide others on some systems.
        std::vector<QByteArray> names;
        while (const dirent* entry = reader.next())
            names.emplace_back(entry->d_name);
        if (reader.error() != 0)
            return reader.error();
        for (const auto& child : names) {
            const int error = removeAt(reader.fd(), child.constData(), makeWritable, status.st_dev, false);
            if (error != 0 && error != ENOENT)
                return error;
        }
    }
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

int removePath(const QByteArray& path, bool makeWritable)
{
    return removeAt(AT_FDCWD, path.constData(), makeWritable, 0, true);
}

} // namespace

int remove(const QByteArray& path)
{
    return removePath(path, false);
}

int removeOwnTree(const QByteArray& path)
{
    return removePath(path, true);
}

} // namespace Pallesk::LocalTreeRemover
