#pragma once

#include <QByteArray>
#include <QList>

namespace Pallesk {

// Which mounted file systems a folder search walks into. A walk never enters /proc, /sys or /dev, nor any
// mount of a pseudo file system (proc, sysfs, cgroups, device nodes...); a search of the whole computer also
// stays out of every mount that is not a local disk (network shares, FUSE mounts, memory file systems).
namespace SearchedFileSystems {

struct Mount {
    QByteArray point; // as the kernel reports it, escapes resolved
    QByteArray type;

    friend bool operator==(const Mount&, const Mount&) = default;
};

// The mounts listed in a mountinfo text.
[[nodiscard]] QList<Mount> parseMountInfo(const QByteArray& contents);
// The mounts that the calling thread sees; empty when they cannot be read.
[[nodiscard]] QList<Mount> currentMounts();

[[nodiscard]] bool isPseudoFileSystem(const QByteArray& type);
[[nodiscard]] bool isLocalDiskFileSystem(const QByteArray& type);
// /proc, /sys and /dev.
[[nodiscard]] bool isSystemFolder(const QByteArray& path);

// The decision for one walk.
class Rules {
public:
    Rules(QList<Mount> mounts, bool localDisksOnly);

    // Whether a walk may enter the folder at path, whose device differs from its parent's. A folder that
    // is no mount point of the table (a subvolume of the parent's file system) is entered.
    [[nodiscard]] bool entersMountPoint(const QByteArray& path) const;

private:
    QList<Mount> m_mounts;
    bool m_localDisksOnly;
};

} // namespace SearchedFileSystems

} // namespace Pallesk
