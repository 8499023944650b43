/*
 * Turns mount table entries into the volumes shown to the user and answers which volume holds a
 * path. Listing reduces the table to the top mount of each folder, then filters by type and place;
 * looking up a path skips that filter, so it also finds mounts that are not listed. Both build
 * their results with the same two helpers, one for ordinary mounts and one for desktop shares. The
 * facts of a disk come from sysfs through the folders in VolumeSystem.
 */
#include "VolumeList.h"

#include "LocalPath.h"
#include "PlatformWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace Pallesk {

VolumeSystem VolumeSystem::current()
{
    VolumeSystem system;
    system.home = LocalPath::toBytes(QDir::homePath());
    system.user = qgetenv("USER");
    if (system.user.isEmpty())
        system.user = LocalPath::toBytes(QDir(QDir::homePath()).dirName());
    return system;
}

namespace VolumeList {

namespace {

// Also among the system types below, so code that wants the shares must test for it before calling
// isListed.
const QByteArray gvfsType = QByteArrayLiteral("fuse.gvfsd-fuse");

// File systems reached over the network: their volumes are not local.
const QSet<QByteArray>& networkFileSystems()
{
    // The full type is matched, so a network file system served by FUSE needs its own entry:
    // "fuse.sshfs" is found, plain "fuse" is not.
    static const QSet<QByteArray> types{"nfs",        "nfs4",        "cifs",        "smb3",     "smbfs",
                                        "ncpfs",      "afs",         "ceph",        "9p",       "davfs",
                                        "fuse.sshfs", "fuse.davfs2", "fuse.rclone", "glusterfs"};
    return types;
}

// File systems of memory or of the kernel: never volumes of the user's, wherever they are mounted.
const QSet<QByteArray>& systemFileSystems()
{
    static const QSet<QByteArray> types{
        "tmpfs",       "ramfs",    "proc",       "sysfs",      "devtmpfs",       "devpts",
        "cgroup",      "cgroup2",  "securityfs", "debugfs",    "tracefs",        "autofs",
        "binfmt_misc", "mqueue",   "hugetlbfs",  "fusectl",    "pstore",         "bpf",
        "configfs",    "efivarfs", "nsfs",       "rpc_pipefs", "fuse.gvfsd-fuse"};
    return types;
}

bool isInside(const QByteArray& path, const QByteArray& folder)
{
    // Strictly inside, by whole components: for "/mnt", the path "/mnt/a" passes, while "/mnt",
    // "/mnt/" and "/mntx/a" do not. The folder must come without a final "/".
    return path.size() > folder.size() + 1 && path.startsWith(folder + '/');
}

bool isHidden(const QByteArray& path)
{
    // One hidden component anywhere is enough, so "/home/guest/.cache/disk" is hidden although its
    // last name is not.
    for (const auto& component : path.split('/')) {
        if (component.startsWith('.'))
            return true;
    }
    return false;
}

QByteArray lastComponent(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

// The sysfs folder of a block device, its links resolved ("/sys/devices/.../block/sdb/sdb1"); empty when
// sysfs does not know the device.
QString sysfsFolder(const QString& device, const VolumeSystem& system)
{
    // Follows links first, since sysfs lists kernel names: "/dev/mapper/data" linked to
    // "/dev/dm-0" is looked up as "dm-0". A device path that does not exist keeps its own last
    // name.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    if (name.isEmpty())
        return {};
    return QFileInfo(system.sysfsFolder + QStringLiteral("/class/block/") + name).canonicalFilePath();
}

// The whole disk of a partition's sysfs folder (the folder itself for a disk).
QString diskFolder(const QString& folder)
{
    // Only partitions have this file, and their folder lies directly in the disk's:
    // ".../block/sdb/sdb1" gives ".../block/sdb".
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        return QFileInfo(folder).absolutePath();
    return folder;
}

MountedVolume volumeOf(const MountTableEntry& entry, const VolumeSystem& system)
{
    MountedVolume volume;
    volume.rootPath = LocalPath::fromBytes(entry.mountPoint);
    volume.name = name(entry, system);
    volume.fileSystemType = LocalPath::fromBytes(entry.type);
    // The root stops here and keeps the defaults: local, internal, not ejectable and without a
    // device, whatever it is mounted from.
    if (entry.mountPoint == "/")
        return volume;
    volume.isLocal = !isNetworkFileSystem(entry.type);
    std::optional<bool> isInternal;
    // The device decides before the type does, so a "fuseblk" mount of "/dev/sdb1" is judged by
    // its disk.
    if (entry.source.startsWith("/dev/")) {
        volume.device = LocalPath::fromBytes(entry.source);
        if (const QString folder = sysfsFolder(volume.device, system); !folder.isEmpty()) {
            const QString disk = diskFolder(folder);
            volume.isLoopDevice = folder.contains(QStringLiteral("/virtual/block/loop"));
            // Disk images (loop devices) and disks on USB are external.
            isInternal = !volume.isLoopDevice && !folder.contains(QStringLiteral("/usb"));
            // Read from the disk's folder, as a partition has no such file; the value ends with a
            // line break, hence the trim.
            volume.isRemovable = readSmallFile(disk + QStringLiteral("/removable")).trimmed() == "1";
            // For "/dev/sdb1" on USB this gives "/dev/sdb", the whole disk and not the partition.
            // Internal fixed disks and loop devices get none.
            if (!volume.isLoopDevice && (!*isInternal || volume.isRemovable))
                volume.driveDevice = QStringLiteral("/dev/") + QFileInfo(disk).fileName();
        }
    } else if (isFuseFileSystem(entry.type)) {
        // A FUSE mount without a device (a disk image, an archive, a server) is not part of this computer.
        isInternal = false;
    }
    volume.isInternal = isInternal.value_or(true);
    volume.isEjectable = isEjectable(volume.isLocal, isInternal, volume.isRemovable, std::nullopt);
    return volume;
}

// Listing and path lookup both build shares here, so the same share compares equal from either.
MountedVolume shareOf(const MountTableEntry& mount, const QString& folder, const QString& shareName)
{
    MountedVolume volume;
    volume.rootPath = LocalPath::fromBytes(mount.mountPoint) + u'/' + folder;
    volume.name = shareName;
    volume.fileSystemType = LocalPath::fromBytes(mount.type);
    volume.isGvfsShare = true;
    volume.isLocal = false;
    volume.isInternal = false;
    volume.isEjectable = true;
    return volume;
}

// The share folders of the desktop's share mount, by name.
QList<MountedVolume> sharesOf(const MountTableEntry& mount)
{
    QList<MountedVolume> shares;
    const QDir folder(LocalPath::fromBytes(mount.mountPoint));
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (const auto shareName = gvfsShareName(name))
            shares.append(shareOf(mount, name, *shareName));
    }
    return shares;
}

// The top entry of each mount folder, in the order the folders were first mounted.
QList<MountTableEntry> topEntries(const QList<MountTableEntry>& table)
{
    QList<MountTableEntry> entries;
    QHash<QByteArray, qsizetype> indexOfPoint;
    for (const auto& entry : table) {
        const auto found = indexOfPoint.constFind(entry.mountPoint);
        if (found != indexOfPoint.cend()) {
            // The later entry takes the earlier one's position: mounts on /mnt/a, /mnt/b and
            // /mnt/a again give the second /mnt/a, then /mnt/b.
            entries[*found] = entry;
            continue;
        }
        indexOfPoint.insert(entry.mountPoint, entries.size());
        entries.append(entry);
    }
    return entries;
}

} // namespace

QList<MountedVolume> volumes(const QList<MountTableEntry>& table, const VolumeSystem& system)
{
    const QList<MountTableEntry> entries = topEntries(table);
    QList<MountedVolume> list;
    const auto root = std::find_if(entries.cbegin(), entries.cend(),
                                   [](const MountTableEntry& entry) { return entry.mountPoint == "/"; });
    // A table without "/" still yields a first entry, so the list is never empty. The loop below
    // cannot add the root twice, because isListed refuses it.
    list.append(volumeOf(root != entries.cend() ? *root : MountTableEntry{"/", {}, {}}, system));
    for (const auto& entry : entries) {
        if (entry.type == gvfsType)
            list.append(sharesOf(entry));
        else if (isListed(entry, system.home, system.user))
            list.append(volumeOf(entry, system));
    }
    return list;
}

QList<MountedVolume> current()
{
    return volumes(MountTable::current(), VolumeSystem::current());
}

std::optional<MountedVolume> holding(const QList<MountTableEntry>& table, const QString& path,
                                     const VolumeSystem& system)
{
    const QByteArray bytes = LocalPath::toBytes(QDir::cleanPath(path));
    const auto mount = MountTable::holding(table, bytes);
    if (!mount)
        return std::nullopt;
    if (mount->type != gvfsType)
        return volumeOf(*mount, system);
    // The desktop's share mount: each share is a folder of it.
    if (!isInside(bytes, mount->mountPoint))
        return std::nullopt;
    // The first component after the mount folder names the share:
    // "/run/user/1000/gvfs/smb-share:server=nas,share=docs/a/b" gives
    // "smb-share:server=nas,share=docs".
    const QString folder = LocalPath::fromBytes(bytes.mid(mount->mountPoint.size() + 1)).section(u'/', 0, 0);
    const auto shareName = gvfsShareName(folder);
    if (!shareName)
        return std::nullopt;
    return shareOf(*mount, folder, *shareName);
}

std::optional<MountedVolume> holding(const QString& path)
{
    return holding(MountTable::current(), path, VolumeSystem::current());
}

bool isListed(const MountTableEntry& entry, const QByteArray& home, const QByteArray& user)
{
    const QByteArray& point = entry.mountPoint;
    // The refusals come first and win over place: a tmpfs on /mnt/x is left out, while an nfs
    // mount on /srv/x is listed by its type alone.
    if (point == "/" || isHidden(point) || systemFileSystems().contains(entry.type))
        return false;
    if (isNetworkFileSystem(entry.type))
        return true;
    if (isInside(point, "/media") || isInside(point, "/mnt"))
        return true;
    if (!user.isEmpty() && isInside(point, "/run/media/" + user))
        return true;
    return !home.isEmpty() && home != "/" && isInside(point, home);
}

QString name(const MountTableEntry& entry, const VolumeSystem& system)
{
    if (entry.mountPoint == "/")
        return PlatformWords::thisComputer();
    if (entry.source.startsWith("/dev/")) {
        if (const auto label = MountTable::label(LocalPath::fromBytes(entry.source), system.labelsFolder);
            label && !label->isEmpty())
            return *label;
    }
    return LocalPath::fromBytes(lastComponent(entry.mountPoint));
}

QString name(const MountTableEntry& entry)
{
    // The default VolumeSystem is enough, as naming reads only its labels folder; home and user
    // stay empty.
    return name(entry, VolumeSystem());
}

std::optional<QString> gvfsShareName(const QString& folderName)
{
    static const QRegularExpression share(QStringLiteral("^smb-share:(.*)$"));
    const auto match = share.match(folderName);
    if (!match.hasMatch())
        return std::nullopt;
    QString server;
    QString shareName;
    // The fields may come in any order and others are ignored: "domain=x,share=docs,server=nas"
    // also gives "docs on nas". Both server and share must have a value.
    for (const auto& field : match.captured(1).split(u',')) {
        if (field.startsWith(QStringLiteral("server=")))
            server = field.mid(7);
        else if (field.startsWith(QStringLiteral("share=")))
            shareName = field.mid(6);
    }
    if (server.isEmpty() || shareName.isEmpty())
        return std::nullopt;
    return shareName + QStringLiteral(" on ") + server;
}

bool isNetworkFileSystem(const QByteArray& type)
{
    return networkFileSystems().contains(type);
}

bool isFuseFileSystem(const QByteArray& type)
{
    return type == "fuse" || type == "fuseblk" || type.startsWith("fuse.");
}

bool isEjectable(std::optional<bool> isLocal, std::optional<bool> isInternal, std::optional<bool> isRemovable,
                 std::optional<bool> isEjectable)
{
    // These rules can only answer yes; a volume known to be local, internal and not removable
    // still goes on to the last value.
    if (isLocal && !*isLocal)
        return true;
    if (isInternal && !*isInternal)
        return true;
    if (isRemovable && *isRemovable)
        return true;
    return isEjectable.value_or(false);
}

} // namespace VolumeList

} // namespace Pallesk
