// Announcing volumes that went away without our eject.
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "ProcessRunner.h"
#include "TemporaryFolder.h"
#include "VolumeEject.h"
#include "VolumeUnmountWatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// The defaults give a disk partition, the plain case; shares and memory file systems pass their
// own type and source.
MountTableEntry mount(const char* point, const char* type = "ext4", const char* source = "/dev/sdb1")
{
    return MountTableEntry{point, type, source};
}

TEST(VolumeUnmountWatcherTest, AnnouncesVanishedListedMountsOurEjectDidNot)
{
    // This table is not started. The test sends its signal by hand, so the mounts of the machine
    // play no part.
    MountTableWatcher table;
    VolumeUnmountWatcher watcher(table);
    QObject receiver;
    QStringList announced;
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, &receiver,
        [&](const Notification& n) { announced.append(n.userInfo.value("path").toString()); });
    const auto root = mount("/", "ext4", "/dev/sda1");
    const auto usb = mount("/mnt/USB Disk");
    const auto share = mount("/srv/share", "cifs", "//nas/share");
    const auto ours = mount("/mnt/ours");
    // A tmpfs below /run is not a listed volume, so its disappearance must stay silent.
    const auto run = mount("/run/x", "tmpfs", "tmpfs");
    // The first report gives the watcher the set of mounts that later reports are compared with.
    Q_EMIT table.mountsChanged({root, usb, share, ours, run});
    // Our eject announces first; the mount then vanishes along with the others.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr, {{"path", "/mnt/ours"}});
    QCoreApplication::processEvents();
    // The observer also heard the announcement posted by the test itself, so the list is emptied
    // before the part being checked.
    announced.clear();
    // Three mounts vanish at once: the USB disk, ours and the one in /run. Ours was announced
    // already and the last is not listed, which leaves just the USB disk.
    Q_EMIT table.mountsChanged({root, share});
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, QStringList({"/mnt/USB Disk"}));
    // A report that repeats the table, or a mount that comes back and goes again, is announced once more.
    announced.clear();
    // Ours returns and goes again, so the earlier announcement must no longer silence it. The
    // share goes in the third report, and the fourth repeats the third and adds nothing.
    Q_EMIT table.mountsChanged({root, share, ours});
    Q_EMIT table.mountsChanged({root, share});
    Q_EMIT table.mountsChanged({root});
    Q_EMIT table.mountsChanged({root});
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, QStringList({"/mnt/ours", "/srv/share"}));
}

// An eject that announced and then failed leaves the volume mounted: an unmount elsewhere later is news.
TEST(VolumeUnmountWatcherTest, AFailedEjectLeavesTheVolumeToBeAnnouncedLater)
{
    MountTableWatcher table;
    VolumeUnmountWatcher watcher(table);
    QObject receiver;
    QStringList announced;
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, &receiver,
        [&](const Notification& n) { announced.append(n.userInfo.value("path").toString()); });
    const auto root = mount("/", "ext4", "/dev/sda1");
    const auto disk = mount("/mnt/disk");
    Q_EMIT table.mountsChanged({root, disk});
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr, {{"path", "/mnt/disk"}});
    // The failure must withdraw the mark left by the announcement just before it. Otherwise the
    // watcher would take the later unmount for our own eject and stay silent.
    NotificationCenter::shared().post(VolumeEject::ejectDidFail, nullptr, {{"path", "/mnt/disk"}});
    QCoreApplication::processEvents();
    announced.clear();
    Q_EMIT table.mountsChanged({root});
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, QStringList{"/mnt/disk"});
}

} // namespace

// A real FUSE mount in the home folder, unmounted by another program.
TEST(VolumeUnmountWatcherFuseTest, AnOutsideUnmountIsAnnouncedOnce)
{
    const QString squashfuse = QStandardPaths::findExecutable("squashfuse");
    const QString mksquashfs = QStandardPaths::findExecutable("mksquashfs");
    const QString fusermount = QStandardPaths::findExecutable("fusermount3");
    const bool required = qEnvironmentVariableIntValue("PALLESK_REQUIRE_FUSE") == 1;
    if (squashfuse.isEmpty() || mksquashfs.isEmpty() || fusermount.isEmpty() || !QFile::exists("/dev/fuse")) {
        if (required)
            FAIL() << "squashfuse, mksquashfs, fusermount3 and /dev/fuse are required";
        GTEST_SKIP() << "no FUSE here";
    }
    Testing::TemporaryFolder home;
    const QByteArray oldHome = qgetenv("HOME");
    // Mounts below the home folder are among the listed ones, so the temporary folder becomes the
    // home and a mount inside it counts as a volume. The variable is shared by the whole process
    // and is restored by the guard below.
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    home.write("content/a.txt", "a");
    const QByteArray image = QFile::encodeName(home.filePath("image.sqfs"));
    ASSERT_TRUE(
        ProcessRunner::run(QFile::encodeName(mksquashfs),
                           {QFile::encodeName(home.filePath("content")), image, "-quiet", "-noappend"})
            .succeeded());
    const QString mountPoint = home.makeFolder("Image");
    const auto mounted =
        ProcessRunner::run(QFile::encodeName(squashfuse), {image, QFile::encodeName(mountPoint)});
    if (!mounted.succeeded()) {
        if (required)
            FAIL() << mounted.errorOutputText().toStdString();
        GTEST_SKIP() << "squashfuse cannot mount here: " << mounted.errorOutputText().toStdString();
    }
    // Runs before the temporary home is deleted, since it is declared later. The test normally
    // unmounts the image itself, so this second attempt is expected to find nothing; it is told to
    // be quiet and its result is dropped.
    const auto unmountAtEnd = qScopeGuard([&] {
        (void)ProcessRunner::run(QFile::encodeName(fusermount), {"-u", "-q", QFile::encodeName(mountPoint)});
    });

    MountTableWatcher table;
    // Watching starts after the image is mounted, so that the mount is already known when it
    // disappears.
    ASSERT_TRUE(table.start());
    VolumeUnmountWatcher watcher(table);
    QObject receiver;
    QStringList announced;
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, &receiver,
        [&](const Notification& n) { announced.append(n.userInfo.value("path").toString()); });
    // Calling fusermount3 directly bypasses VolumeEject, so no announcement comes from our side
    // and the one awaited below has to come from the watcher.
    ASSERT_TRUE(
        ProcessRunner::run(QFile::encodeName(fusermount), {"-u", QFile::encodeName(mountPoint)}).succeeded());
    // The change is noticed through the event loop, which this wait keeps running for up to 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 30000));
    // A second announcement would follow a later look at the mount table, which marks nothing when the
    // table stays the same: a moment stands in for it.
    QTest::qWait(300);
    // Comparing the whole list checks the count as well as the path: a second announcement of the
    // same mount would fail here.
    EXPECT_EQ(announced, QStringList{mountPoint});
}
