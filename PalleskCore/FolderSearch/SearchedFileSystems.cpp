/*
 * Decides which mounted file systems a walk may enter. The mount table is reduced to pairs of
 * mount point and type; Rules keeps such a list, finds a folder in it by exact path and judges its
 * type against two fixed lists of names. The list is a snapshot, so a mount made later is treated
 * as a folder the table does not know.
 */
#include "SearchedFileSystems.h"

#include "MountTable.h"

#include <algorithm>

namespace Pallesk::SearchedFileSystems {

namespace {

bool isOneOf(const QByteArray& type, std::initializer_list<const char*> types)
{
    return std::any_of(types.begin(), types.end(), [&](const char* candidate) { return type == candidate; });
}

} // namespace

QList<Mount> parseMountInfo(const QByteArray& contents)
{
    QList<Mount> mounts;
    for (const auto& entry : MountTable::parse(contents))
        mounts.append({entry.mountPoint, entry.type});
    return mounts;
}

QList<Mount> currentMounts()
{
    QList<Mount> mounts;
    for (const auto& entry : MountTable::current())
        mounts.append({entry.mountPoint, entry.type});
    return mounts;
}

bool isPseudoFileSystem(const QByteArray& type)
{
    return isOneOf(type, {"proc",      "sysfs",      "devtmpfs",   "devpts",    "devfs",       "cgroup",
                          "cgroup2",   "securityfs", "debugfs",    "tracefs",   "configfs",    "fusectl",
                          "pstore",    "bpf",        "mqueue",     "hugetlbfs", "binfmt_misc", "efivarfs",
                          "selinuxfs", "autofs",     "rpc_pipefs", "nsfs",      "nfsd"});
}

// A type in neither list, such as "tmpfs" or "fuse.sshfs", is entered by an ordinary search but
// not by one limited to local disks.
bool isLocalDiskFileSystem(const QByteArray& type)
{
    return isOneOf(type,
                   {"ext2",    "ext3",     "ext4",    "xfs",  "btrfs", "f2fs",    "jfs",     "reiserfs",
                    "zfs",     "bcachefs", "nilfs2",  "vfat", "msdos", "exfat",   "ntfs",    "ntfs3",
                    "fuseblk", "hfs",      "hfsplus", "apfs", "udf",   "iso9660", "overlay", "ecryptfs"});
}

// Matches only these folders themselves: "/dev/shm" gives false, and a walk from above misses it
// because it does not go into /dev.
bool isSystemFolder(const QByteArray& path)
{
    return path == "/proc" || path == "/sys" || path == "/dev";
}

Rules::Rules(QList<Mount> mounts, bool localDisksOnly)
    : m_mounts(std::move(mounts)), m_localDisksOnly(localDisksOnly)
{}

bool Rules::entersMountPoint(const QByteArray& path) const
{
    // Tested before the table, so it holds even when the mounts could not be read.
    if (isSystemFolder(path))
        return false;
    // The last mount listed at a point is the one on top.
    const auto found = std::find_if(m_mounts.rbegin(), m_mounts.rend(),
                                    [&](const Mount& mount) { return mount.point == path; });
    if (found == m_mounts.rend())
        return true;
    // Comes before the local-disk test because pseudo file systems are refused in both modes.
    if (isPseudoFileSystem(found->type))
        return false;
    return !m_localDisksOnly || isLocalDiskFileSystem(found->type);
}

} // namespace Pallesk::SearchedFileSystems
