#include "LocalTreeRemover.h"

#include "DirectoryReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace Pallesk::LocalTreeRemover {

namespace {

struct ItemStatus {
    mode_t type = 0;
    mode_t mode = 0;
    dev_t device = 0;
    bool isMountRoot = false;
};

dev_t deviceOf(const struct statx& values)
{
    return makedev(values.stx_dev_major, values.stx_dev_minor);
}

// The item's kind and whether it is the root of a mount. A bind mount of a folder of the same file system has
// the device of its surroundings, so the kernel's mount-root attribute is what tells it; a kernel too old to
// give it leaves the change of device.
int statusOf(int parentFd, const char* name, dev_t parentDevice, bool isTop, ItemStatus& status)
{
    struct statx values {};
    if (::statx(parentFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE, &values) != 0)
        return errno;
    status.type = values.stx_mode & S_IFMT;
    status.mode = values.stx_mode & 07777;
    status.device = deviceOf(values);
    const bool knowsMountRoots = values.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT;
    status.isMountRoot = (knowsMountRoots && (values.stx_attributes & STATX_ATTR_MOUNT_ROOT)) ||
                         (!isTop && status.device != parentDevice);
    return 0;
}

int removeAt(int parentFd, const char* name, bool makeWritable, dev_t parentDevice, bool isTop);

// Removes everything inside the folder, depth-first.
int emptyFolder(int parentFd, const char* name, const ItemStatus& status, bool makeWritable)
{
    UniqueFd fd(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd && makeWritable && errno == EACCES && ::fchmodat(parentFd, name, 0700, 0) == 0)
        fd.reset(::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return errno;
    if (makeWritable && (status.mode & 0700) != 0700)
        (void)::fchmod(fd.get(), status.mode | 0700);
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
        const int error = removeAt(reader.fd(), child.constData(), makeWritable, status.device, false);
        if (error != 0 && error != ENOENT)
            return error;
    }
    return 0;
}

int removeAt(int parentFd, const char* name, bool makeWritable, dev_t parentDevice, bool isTop)
{
    ItemStatus status;
    if (const int error = statusOf(parentFd, name, parentDevice, isTop, status))
        return error;
    if (status.type != S_IFDIR)
        return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
    // A mount point's contents belong to the mounted file system (for a bind mount, to the folder bound
    // there): they are never entered, and the mount point itself cannot be removed.
    if (status.isMountRoot)
        return EBUSY;
    if (const int error = emptyFolder(parentFd, name, status, makeWritable))
        return error;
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
