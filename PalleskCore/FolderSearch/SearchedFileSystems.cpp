#include "SearchedFileSystems.h"

#include <QFile>

#include <algorithm>

namespace Pallesk::SearchedFileSystems {

namespace {

// Octal escapes (\040 for a space) of the fields of mountinfo.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype index = 0; index < field.size(); ++index) {
        if (field[index] == '\\' && index + 3 < field.size()) {
            bool isNumber = false;
            const int value = field.mid(index + 1, 3).toInt(&isNumber, 8);
            if (isNumber) {
                text.append(char(value));
                index += 3;
                continue;
            }
        }
        text.append(field[index]);
    }
    return text;
}

bool isOneOf(const QByteArray& type, std::initializer_list<const char*> types)
{
    return std::any_of(types.begin(), types.end(), [&](const char* candidate) { return type == candidate; });
}

} // namespace

QList<Mount> parseMountInfo(const QByteArray& contents)
{
    QList<Mount> mounts;
    for (const QByteArray& line : contents.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional fields...] - type source options
        const auto separator = std::find(fields.begin(), fields.end(), QByteArray("-"));
        if (fields.size() < 5 || separator == fields.end() || separator + 1 == fields.end())
            continue;
        mounts.append({unescaped(fields[4]), *(separator + 1)});
    }
    return mounts;
}

QList<Mount> currentMounts()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

bool isPseudoFileSystem(const QByteArray& type)
{
    return isOneOf(type, {"proc",      "sysfs",      "devtmpfs",   "devpts",    "devfs",       "cgroup",
                          "cgroup2",   "securityfs", "debugfs",    "tracefs",   "configfs",    "fusectl",
                          "pstore",    "bpf",        "mqueue",     "hugetlbfs", "binfmt_misc", "efivarfs",
                          "selinuxfs", "autofs",     "rpc_pipefs", "nsfs",      "nfsd"});
}

bool isLocalDiskFileSystem(const QByteArray& type)
{
    return isOneOf(type,
                   {"ext2",    "ext3",     "ext4",    "xfs",  "btrfs", "f2fs",    "jfs",     "reiserfs",
                    "zfs",     "bcachefs", "nilfs2",  "vfat", "msdos", "exfat",   "ntfs",    "ntfs3",
                    "fuseblk", "hfs",      "hfsplus", "apfs", "udf",   "iso9660", "overlay", "ecryptfs"});
}

bool isSystemFolder(const QByteArray& path)
{
    return path == "/proc" || path == "/sys" || path == "/dev";
}

Rules::Rules(QList<Mount> mounts, bool localDisksOnly)
    : m_mounts(std::move(mounts)), m_localDisksOnly(localDisksOnly)
{}

bool Rules::entersMountPoint(const QByteArray& path) const
{
    if (isSystemFolder(path))
        return false;
    // The last mount listed at a point is the one on top.
    const auto found = std::find_if(m_mounts.rbegin(), m_mounts.rend(),
                                    [&](const Mount& mount) { return mount.point == path; });
    if (found == m_mounts.rend())
        return true;
    if (isPseudoFileSystem(found->type))
        return false;
    return !m_localDisksOnly || isLocalDiskFileSystem(found->type);
}

} // namespace Pallesk::SearchedFileSystems
