#include "VolumeEject.h"

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "NotificationCenter.h"
#include "PlatformWords.h"
#include "ProcessRunner.h"
#include "ProviderPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QWidget>

namespace Pallesk::VolumeEject {

namespace {

// The userInfo key of "Pallesk.VolumeWillUnmount" that holds the volume's root path.
const QString volumePathKey = QStringLiteral("path");

// File systems reached over the network: their volumes are not local.
const QSet<QString>& networkFileSystems()
{
    static const QSet<QString> types{
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
        QStringLiteral("afs"),       QStringLiteral("ceph"),       QStringLiteral("9p"),
        QStringLiteral("davfs"),     QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.rclone"), QStringLiteral("glusterfs")};
    return types;
}

bool isFuseType(const QString& type)
{
    return type == u"fuse" || type == u"fuseblk" || type.startsWith(u"fuse.");
}

MountEntry entryOf(const MountTableEntry& entry)
{
    return MountEntry{LocalPath::fromBytes(entry.mountPoint), LocalPath::fromBytes(entry.type),
                      LocalPath::fromBytes(entry.source)};
}

std::optional<MountEntry> entryHolding(const QList<MountTableEntry>& table, const QString& path)
{
    const auto found = MountTable::holding(table, LocalPath::toBytes(ProviderPath::normalize(path)));
    return found ? std::optional(entryOf(*found)) : std::nullopt;
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(1 << 20);
}

// The sysfs folder of a block device, with its links resolved ("/sys/devices/.../block/sdb/sdb1").
QString sysfsFolder(const QString& device)
{
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return {};
    return QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
}

// The whole disk of a partition's sysfs folder (the folder itself for a disk).
QString diskFolder(const QString& folder)
{
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        return QFileInfo(folder).absolutePath();
    return folder;
}

} // namespace

QString volumeName(const MountTableEntry& entry)
{
    if (entry.mountPoint == "/")
        return PlatformWords::thisComputer();
    if (entry.source.startsWith("/dev/")) {
        if (const auto label = MountTable::label(LocalPath::fromBytes(entry.source));
            label && !label->isEmpty())
            return *label;
    }
    return ProviderPath::lastComponent(LocalPath::fromBytes(entry.mountPoint));
}

std::optional<QString> gvfsShareName(const QString& folderName)
{
    static const QRegularExpression share(QStringLiteral("^smb-share:(.*)$"));
    const auto match = share.match(folderName);
    if (!match.hasMatch())
        return std::nullopt;
    QString server;
    QString shareName;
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

bool isNetworkFileSystem(const QString& type)
{
    return networkFileSystems().contains(type);
}

QList<MountEntry> parseMountInfo(const QByteArray& text)
{
    QList<MountEntry> entries;
    for (const auto& entry : MountTable::parse(text))
        entries.append(entryOf(entry));
    return entries;
}

std::optional<MountEntry> mountHolding(const QList<MountEntry>& entries, const QString& path)
{
    QList<MountTableEntry> table;
    for (const auto& entry : entries)
        table.append({LocalPath::toBytes(entry.mountPoint), LocalPath::toBytes(entry.fileSystemType),
                      LocalPath::toBytes(entry.source)});
    return entryHolding(table, path);
}

bool isEjectableVolume(std::optional<bool> isLocal, std::optional<bool> isInternal,
                       std::optional<bool> isRemovable, std::optional<bool> isEjectable)
{
    if (isLocal && !*isLocal)
        return true;
    if (isInternal && !*isInternal)
        return true;
    if (isRemovable && *isRemovable)
        return true;
    return isEjectable.value_or(false);
}

std::optional<EjectableVolume> ejectableVolume(const QString& path)
{
    // The path is matched as it stands: resolving it would touch the volume, which on a server that stopped
    // answering blocks the caller.
    const auto mount = entryHolding(MountTable::current(), path);
    if (!mount || mount->mountPoint == u'/')
        return std::nullopt;

    EjectableVolume volume;
    volume.rootPath = mount->mountPoint;
    volume.fileSystemType = mount->fileSystemType;
    volume.name = ProviderPath::lastComponent(mount->mountPoint);
    if (mount->fileSystemType == u"fuse.gvfsd-fuse") {
        // The desktop's virtual file system: each share is a folder of its mount.
        const QString normalized = ProviderPath::normalize(path);
        const QString inside = normalized.mid(mount->mountPoint.size() + 1);
        const QString folder = inside.section(u'/', 0, 0);
        const auto name = gvfsShareName(folder);
        if (!normalized.startsWith(mount->mountPoint + u'/') || !name)
            return std::nullopt;
        volume.rootPath = ProviderPath::join(mount->mountPoint, folder);
        volume.name = *name;
        volume.isGvfsShare = true;
        return volume;
    }
    std::optional<bool> isLocal = !networkFileSystems().contains(mount->fileSystemType);
    std::optional<bool> isInternal;
    std::optional<bool> isRemovable;
    if (mount->source.startsWith(QStringLiteral("/dev/"))) {
        const QString folder = sysfsFolder(mount->source);
        if (folder.isEmpty())
            return std::nullopt;
        const QString disk = diskFolder(folder);
        volume.device = mount->source;
        volume.isLoopDevice = folder.contains(QStringLiteral("/virtual/block/loop"));
        // Disk images (loop devices) and disks on USB are external.
        isInternal = !volume.isLoopDevice && !folder.contains(QStringLiteral("/usb"));
        isRemovable = readSmallFile(disk + QStringLiteral("/removable")).trimmed() == "1";
        if (!volume.isLoopDevice && (!*isInternal || *isRemovable))
            volume.driveDevice = QStringLiteral("/dev/") + QFileInfo(disk).fileName();
    }
    volume.name = volumeName({LocalPath::toBytes(mount->mountPoint),
                              LocalPath::toBytes(mount->fileSystemType), LocalPath::toBytes(mount->source)});
    // A FUSE mount without a device (a disk image, an archive) is not part of this computer.
    if (volume.device.isEmpty() && isFuseType(mount->fileSystemType))
        isInternal = false;
    if (!isEjectableVolume(isLocal, isInternal, isRemovable, std::nullopt))
        return std::nullopt;
    return volume;
}

QList<QList<QByteArray>> commandLines(const EjectableVolume& volume, const std::optional<QString>& udisksctl,
                                      const QString& umount)
{
    const QByteArray folder = LocalPath::toBytes(volume.rootPath);
    if (volume.isGvfsShare)
        return {{QByteArrayLiteral("gio"), QByteArrayLiteral("mount"), QByteArrayLiteral("-u"), folder}};
    if (volume.device.isEmpty() && isFuseType(volume.fileSystemType))
        return {{QByteArrayLiteral("fusermount3"), QByteArrayLiteral("-u"), folder}};
    if (!udisksctl || volume.device.isEmpty())
        return {{umount.toLocal8Bit(), folder}};
    const QByteArray program = udisksctl->toLocal8Bit();
    const QByteArray device = LocalPath::toBytes(volume.device);
    QList<QList<QByteArray>> lines{{program, QByteArrayLiteral("unmount"), QByteArrayLiteral("-b"), device}};
    if (volume.isLoopDevice)
        lines.append({program, QByteArrayLiteral("loop-delete"), QByteArrayLiteral("-b"), device});
    else if (!volume.driveDevice.isEmpty())
        lines.append({program, QByteArrayLiteral("power-off"), QByteArrayLiteral("-b"),
                      LocalPath::toBytes(volume.driveDevice)});
    return lines;
}

void runCommandLines(const QList<QList<QByteArray>>& commandLines)
{
    for (const auto& line : commandLines) {
        checkCancelled();
        QByteArray program = line.first();
        if (!program.contains('/')) {
            const QString found = QStandardPaths::findExecutable(QString::fromLocal8Bit(program));
            if (found.isEmpty())
                throw GenericError(
                    QStringLiteral("“%1” could not be started.").arg(QString::fromLocal8Bit(program)));
            program = LocalPath::toBytes(found);
        }
        // The arguments go as bytes: a mount folder's name need not be text.
        ProcessRunner::Result result;
        try {
            result = ProcessRunner::run(program, line.mid(1));
        } catch (const ProcessLaunchError&) {
            throw GenericError(
                QStringLiteral("“%1” could not be started.").arg(QString::fromLocal8Bit(program)));
        }
        if (!result.succeeded())
            throw GenericError((result.errorOutputText() + result.outputText()).trimmed());
    }
}

Sheets::Alert failureAlert(const QString& name)
{
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("“") + name + QStringLiteral("” couldn’t be ejected.");
    alert.informativeText =
        QStringLiteral("It may be in use by another app, or Pallesk may still be copying to "
                       "it. Close any files on it and try again.");
    alert.style = Sheets::Alert::Style::warning;
    return alert;
}

void eject(const EjectableVolume& volume, const QString& name, QWidget* window)
{
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr,
                                      {{volumePathKey, ProviderPath::normalize(volume.rootPath)}});
    const auto udisksctl = [] {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
        return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
    }();
    QString umount = QStandardPaths::findExecutable(QStringLiteral("umount"));
    if (umount.isEmpty())
        umount = QStringLiteral("umount");
    const auto lines = commandLines(volume, udisksctl, umount);
    QPointer<QWidget> guardedWindow(window);
    Jobs::run(
        QCoreApplication::instance(), [lines] { runCommandLines(lines); },
        [name, guardedWindow, hadWindow = window != nullptr](JobResult<void>& result) {
            if (result.hasValue() || result.isCancelled())
                return;
            // The system's own text is not shown: the alert says what to do.
            Sheets::showAlert(hadWindow ? guardedWindow.data() : nullptr, failureAlert(name));
        });
}

} // namespace Pallesk::VolumeEject
