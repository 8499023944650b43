#pragma once

#include "MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// A mounted volume as the program lists, names and ejects it.
struct MountedVolume {
    // The folder the volume opens at, without a final "/": the mount folder, or a desktop share's folder
    // under the desktop's share mount.
    QString rootPath;
    // The name rows, eject items and window titles show (VolumeList::name).
    QString name;
    // The block device mounted ("/dev/sdb1"); empty for shares and FUSE mounts without one.
    QString device;
    // The drive to power off after unmounting (a removable or USB disk); empty otherwise.
    QString driveDevice;
    bool isLoopDevice = false;
    // The mount's file system type ("ext4", "fuse.squashfuse" ...).
    QString fileSystemType;
    // A share of the desktop's virtual file system ("smb-share:server=HOST,share=SHARE").
    bool isGvfsShare = false;
    // The disk's medium can be taken out (sysfs "removable").
    bool isRemovable = false;
    // The user can eject it (VolumeList::isEjectable of the other facts).
    bool isEjectable = false;
    // Not reached over the network (network file systems and desktop shares are not local).
    bool isLocal = true;
    // Part of this computer: not on USB, not a disk image (loop device), not a FUSE mount without a device.
    bool isInternal = true;

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

// Where the facts of volumes are read: this system unless a test points at a fixture's folders.
struct VolumeSystem {
    // sysfs: block devices under "class/block", their disks' "removable" files.
    QString sysfsFolder = QStringLiteral("/sys");
    // The links that name devices by their file system's label.
    QString labelsFolder = QStringLiteral("/dev/disk/by-label");
    // The home folder and the login name: mounts under them are listed.
    QByteArray home;
    QByteArray user;

    // This system's folders with the current home folder and user.
    [[nodiscard]] static VolumeSystem current();
};

// The mounted volumes the program lists (the sidebar's locations), and the facts of the volume holding a
// path (eject, window titles). Everything is read from the mount table, sysfs and the label links, never from
// a volume itself, so a server that stopped answering cannot block it; only the desktop's share mount is
// listed to find its shares.
namespace VolumeList {

// The listed volumes, in this order: "/" first (as this computer), then in the table's order the mounts under
// /media, /run/media/USER, /mnt or the home folder and network mounts anywhere, and each share folder of the
// desktop's share mounts ("SHARE on HOST"). Hidden mount folders (a name starting with ".") and memory or
// kernel file systems are left out; a mount folder mounted over again is listed once, as its top mount.
[[nodiscard]] QList<MountedVolume> volumes(const QList<MountTableEntry>& table, const VolumeSystem& system);
// The volumes of this system's mount table.
[[nodiscard]] QList<MountedVolume> current();

// The volume holding the local path (listed or not): the mount with the longest mount folder holding it, or,
// inside the desktop's share mount, the share folder; none for a path of no mount, or a share mount's own
// folder.
[[nodiscard]] std::optional<MountedVolume> holding(const QList<MountTableEntry>& table, const QString& path,
                                                   const VolumeSystem& system);
// The same in this system's mount table.
[[nodiscard]] std::optional<MountedVolume> holding(const QString& path);

// Whether the mount is listed (apart from "/" and the desktop's shares, which are listed by their own rules).
[[nodiscard]] bool isListed(const MountTableEntry& entry, const QByteArray& home, const QByteArray& user);

// The one name of a mount: its file system's label, else the mount folder's name; this computer's name for
// "/".
[[nodiscard]] QString name(const MountTableEntry& entry, const VolumeSystem& system);
[[nodiscard]] QString name(const MountTableEntry& entry);
// The name of a share folder of the desktop's virtual file system ("smb-share:server=nas,share=docs" is
// "docs on nas"); none for other folder names.
[[nodiscard]] std::optional<QString> gvfsShareName(const QString& folderName);

// Whether file systems of the type are reached over the network ("nfs", "cifs", "fuse.sshfs" ...).
[[nodiscard]] bool isNetworkFileSystem(const QByteArray& type);
// Whether file systems of the type are served by a FUSE program ("fuse.squashfuse", "fuseblk" ...).
[[nodiscard]] bool isFuseFileSystem(const QByteArray& type);

// Whether a volume can be ejected: the first rule that applies decides: not local, not internal, removable;
// else the is-ejectable value. Absent values do not apply (an absent is-ejectable value counts as false).
[[nodiscard]] bool isEjectable(std::optional<bool> isLocal, std::optional<bool> isInternal,
                               std::optional<bool> isRemovable, std::optional<bool> isEjectable);

} // namespace VolumeList

} // namespace Pallesk
