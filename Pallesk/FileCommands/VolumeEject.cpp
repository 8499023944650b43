/*
 * Finds the volume behind a path and ejects it by running external commands. An eject first
 * announces the unmount so that listeners can let go, then picks the command lines for the kind of
 * volume and hands them to a job. The job runs them in order, retrying failures briefly, and
 * reports trouble by throwing. The completion handler turns that into a failure notification and
 * an alert. The mount table functions convert between the byte entries of MountTable and the text
 * entries used here.
 */
#include "VolumeEject.h"

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "NotificationCenter.h"
#include "ProcessRunner.h"
#include "ProviderPath.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace Pallesk::VolumeEject {

namespace {

// The userInfo key of "Pallesk.VolumeWillUnmount" that holds the volume's root path.
const QString volumePathKey = QStringLiteral("path");

MountEntry entryOf(const MountTableEntry& entry)
{
    return MountEntry{LocalPath::fromBytes(entry.mountPoint), LocalPath::fromBytes(entry.type),
                      LocalPath::fromBytes(entry.source)};
}

std::optional<MountEntry> entryHolding(const QList<MountTableEntry>& table, const QString& path)
{
    // The path is normalized as text before it is matched against the mount points.
    const auto found = MountTable::holding(table, LocalPath::toBytes(ProviderPath::normalize(path)));
    return found ? std::optional(entryOf(*found)) : std::nullopt;
}

} // namespace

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
    // Converted back to bytes in the same order, so that the search itself stays in MountTable.
    for (const auto& entry : entries)
        table.append({LocalPath::toBytes(entry.mountPoint), LocalPath::toBytes(entry.fileSystemType),
                      LocalPath::toBytes(entry.source)});
    return entryHolding(table, path);
}

std::optional<EjectableVolume> ejectableVolume(const QString& path)
{
    // The path is matched as it stands: resolving it would touch the volume, which on a server that stopped
    // answering blocks the caller.
    auto volume = VolumeList::holding(path);
    if (!volume || !volume->isEjectable)
        return std::nullopt;
    return volume;
}

// The order of the tests matters: a GVfs share goes to gio, then a FUSE mount without a device to
// fusermount3, then anything lacking udisksctl or a device to umount. What remains goes through
// udisksctl. "gio" and "fusermount3" are bare names that runCommandLines looks up.
QList<QList<QByteArray>> commandLines(const EjectableVolume& volume, const std::optional<QString>& udisksctl,
                                      const QString& umount)
{
    const QByteArray folder = LocalPath::toBytes(volume.rootPath);
    if (volume.isGvfsShare)
        return {{QByteArrayLiteral("gio"), QByteArrayLiteral("mount"), QByteArrayLiteral("-u"), folder}};
    if (volume.device.isEmpty() && VolumeList::isFuseFileSystem(LocalPath::toBytes(volume.fileSystemType)))
        return {{QByteArrayLiteral("fusermount3"), QByteArrayLiteral("-u"), folder}};
    if (!udisksctl || volume.device.isEmpty())
        return {{umount.toLocal8Bit(), folder}};
    const QByteArray program = udisksctl->toLocal8Bit();
    const QByteArray device = LocalPath::toBytes(volume.device);
    // Unmounting comes first, as the device must be free before it is detached. For device
    // "/dev/sdb1" on drive "/dev/sdb", the lines are "unmount -b /dev/sdb1" and "power-off -b
    // /dev/sdb".
    QList<QList<QByteArray>> lines{{program, QByteArrayLiteral("unmount"), QByteArrayLiteral("-b"), device}};
    // A loop device is released by deleting the loop rather than by cutting power. With neither a
    // loop nor a known drive, the unmount is the only step.
    if (volume.isLoopDevice)
        lines.append({program, QByteArrayLiteral("loop-delete"), QByteArrayLiteral("-b"), device});
    else if (!volume.driveDevice.isEmpty())
        lines.append({program, QByteArrayLiteral("power-off"), QByteArrayLiteral("-b"),
                      LocalPath::toBytes(volume.driveDevice)});
    return lines;
}

// The announcement made the panes let go of the volume, but what they started there (a Git status read, a
// listing) ends a moment later, and until then the unmount finds the volume busy: a failed command is tried
// again for a short while before the eject counts as failed.
ProcessRunner::Result runRetryingWhileBusy(const QByteArray& program, const QList<QByteArray>& arguments)
{
    // Six attempts have five pauses between them, so retrying adds at most 1.25 seconds to the
    // time the commands take.
    constexpr int attempts = 6;
    constexpr unsigned long pauseMs = 250;
    for (int attempt = 1;; ++attempt) {
        ProcessRunner::Result result;
        // The arguments go as bytes: a mount folder's name need not be text.
        try {
            result = ProcessRunner::run(program, arguments);
        } catch (const ProcessLaunchError&) {
            // A program that cannot be launched ends the loop at once; only one that ran and
            // failed is tried again.
            throw GenericError(
                QStringLiteral("“%1” could not be started.").arg(QString::fromLocal8Bit(program)));
        }
        // The last attempt's result is returned even when it failed, leaving the caller to report
        // it.
        if (result.succeeded() || attempt == attempts)
            return result;
        QThread::msleep(pauseMs);
        // Checked after the pause, so a cancelled eject does not start another attempt.
        checkCancelled();
    }
}

void runCommandLines(const QList<QList<QByteArray>>& commandLines)
{
    for (const auto& line : commandLines) {
        checkCancelled();
        QByteArray program = line.first();
        // A name with a slash is used as it is; a bare one is searched for in PATH, and a miss is
        // reported like a failed launch.
        if (!program.contains('/')) {
            const QString found = QStandardPaths::findExecutable(QString::fromLocal8Bit(program));
            if (found.isEmpty())
                throw GenericError(
                    QStringLiteral("“%1” could not be started.").arg(QString::fromLocal8Bit(program)));
            program = LocalPath::toBytes(found);
        }
        const ProcessRunner::Result result = runRetryingWhileBusy(program, line.mid(1));
        // Throwing here skips the remaining lines, so a drive is not powered off after its unmount
        // failed. The message is the error output followed by the normal output.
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
    // Both notifications carry this normalized path, so a listener can match a failure to the
    // earlier announcement.
    const QString path = ProviderPath::normalize(volume.rootPath);
    // Posted before the job is started, because open use of the volume would make the unmount fail
    // as busy.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr, {{volumePathKey, path}});
    const auto udisksctl = [] {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
        return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
    }();
    QString umount = QStandardPaths::findExecutable(QStringLiteral("umount"));
    // The bare name keeps the command line well formed; runCommandLines then searches again and
    // throws if umount is still not found.
    if (umount.isEmpty())
        umount = QStringLiteral("umount");
    const auto lines = commandLines(volume, udisksctl, umount);
    // The window may be closed while the commands run; QPointer then turns null instead of
    // dangling.
    QPointer<QWidget> guardedWindow(window);
    // The application object is the context, so the outcome is not tied to the window's lifetime.
    // The lines are captured by value because this function returns before they have run.
    Jobs::run(
        QCoreApplication::instance(), [lines] { runCommandLines(lines); },
        [name, path, guardedWindow, hadWindow = window != nullptr](JobResult<void>& result) {
            // Success and cancellation both end without an alert or a failure notification.
            if (result.hasValue() || result.isCancelled())
                return;
            NotificationCenter::shared().post(ejectDidFail, nullptr, {{volumePathKey, path}});
            // The system's own text is not shown: the alert says what to do.
            Sheets::showAlert(hadWindow ? guardedWindow.data() : nullptr, failureAlert(name));
        });
}

} // namespace Pallesk::VolumeEject
