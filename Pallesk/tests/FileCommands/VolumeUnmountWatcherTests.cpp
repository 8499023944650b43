// Announcing volumes that went away without our eject.
#include "MountTableWatcher.h"
#include "NotificationCenter.h"
#include "VolumeUnmountWatcher.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

MountTableEntry mount(const char* point, const char* type = "ext4", const char* source = "/dev/sdb1")
{
    return MountTableEntry{point, type, source};
}

TEST(VolumeUnmountWatcherTest, ListedMounts)
{
    const struct {
        MountTableEntry entry;
        bool listed;
    } cases[] = {
        {mount("/"), false},
        {mount("/media/u/USB"), true},
        {mount("/media"), false},
        {mount("/run/media/u/Disk"), true},
        {mount("/run/media/other/Disk"), false},
        {mount("/mnt/backup"), true},
        {mount("/home/u/image", "fuse.squashfuse", "squashfuse"), true},
        {mount("/home/uu/image"), false},
        {mount("/srv/nfs", "nfs4", "host:/export"), true},
        {mount("/run/user/1000", "tmpfs", "tmpfs"), false},
        {mount("/boot/efi", "vfat", "/dev/sda1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeUnmountWatcher::isListedMount(c.entry, "/home/u", "u"), c.listed)
            << c.entry.mountPoint.constData();
}

TEST(VolumeUnmountWatcherTest, AnnouncesVanishedListedMountsOurEjectDidNot)
{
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
    const auto run = mount("/run/x", "tmpfs", "tmpfs");
    Q_EMIT table.mountsChanged({root, usb, share, ours, run});
    // Our eject announces first; the mount then vanishes along with the others.
    NotificationCenter::shared().post(Notifications::volumeWillUnmount, nullptr, {{"path", "/mnt/ours"}});
    QCoreApplication::processEvents();
    announced.clear();
    Q_EMIT table.mountsChanged({root, share});
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, QStringList({"/mnt/USB Disk"}));
    // A report that repeats the table, or a mount that comes back and goes again, is announced once more.
    announced.clear();
    Q_EMIT table.mountsChanged({root, share, ours});
    Q_EMIT table.mountsChanged({root, share});
    Q_EMIT table.mountsChanged({root});
    Q_EMIT table.mountsChanged({root});
    QCoreApplication::processEvents();
    EXPECT_EQ(announced, QStringList({"/mnt/ours", "/srv/share"}));
}

} // namespace
