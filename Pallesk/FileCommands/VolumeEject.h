#pragma once

#include "MountTable.h"
#include "Sheets.h"
#include "VolumeList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace Pallesk {

// A mounted file system of the mount table, its fields as text.
struct MountEntry {
    QString mountPoint;
    QString fileSystemType;
    // The mount source: a block device ("/dev/sdb1"), a server share ("//host/share"), or a word ("tmpfs").
    QString source;
};

// A volume the user can eject: a network share, a disk that is not internal (USB, disk image) or a
// removable medium.
using EjectableVolume = MountedVolume;

// Finding the ejectable volume that holds a path, ejecting it through udisksctl (or umount), and telling the
// program beforehand that it goes away ("Pallesk.VolumeWillUnmount").
namespace VolumeEject {

// Posted on the main thread when an eject that was announced failed, with the same userInfo "path": the
// volume stayed, and its going away later is news again (VolumeUnmountWatcher).
inline const QString ejectDidFail = QStringLiteral("Pallesk.VolumeEjectDidFail");

// The entries of a mountinfo text, in order (octal escapes such as "\040" decoded).
[[nodiscard]] QList<MountEntry> parseMountInfo(const QByteArray& text);
// The entry with the longest mount point that holds path (the last one mounted there when stacked).
[[nodiscard]] std::optional<MountEntry> mountHolding(const QList<MountEntry>& entries, const QString& path);

// The ejectable volume holding the local path (VolumeList::holding when it is ejectable); absent for the
// system's own disks and pseudo file systems.
[[nodiscard]] std::optional<EjectableVolume> ejectableVolume(const QString& path);

// The argument vectors that eject the volume, run in order, by its kind: a share of the desktop's virtual
// file system through "gio mount -u" with its folder; a FUSE mount without a device through "fusermount3 -u";
// a device with udisksctl: unmount it, then delete a loop device or power off the drive; anything else
// (or without udisksctl) through umount with the mount folder. Programs without a "/" are found on PATH.
[[nodiscard]] QList<QList<QByteArray>>
commandLines(const EjectableVolume& volume, const std::optional<QString>& udisksctl, const QString& umount);
// Runs the command lines with the programs found on PATH. Blocking: runs off the main thread. Throws
// GenericError when a program cannot start or ends in failure; cancellation stops the running child.
void runCommandLines(const QList<QList<QByteArray>>& commandLines);

// "“name” couldn’t be ejected." with the advice to close its files.
[[nodiscard]] Sheets::Alert failureAlert(const QString& name);

// Announces "Pallesk.VolumeWillUnmount" with the volume's root path at once, then ejects it off the main
// thread; a failure posts ejectDidFail and shows the alert on window (a modal alert without one). Main
// thread.
void eject(const EjectableVolume& volume, const QString& name, QWidget* window);

} // namespace VolumeEject

} // namespace Pallesk
