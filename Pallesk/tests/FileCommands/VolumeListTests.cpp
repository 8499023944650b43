// The listed volumes with their facts and eject commands, from a mount table, sysfs and label links of a
// fixture.
#include "LocalPath.h"
#include "MountTable.h"
#include "PlatformWords.h"
#include "TemporaryFolder.h"
#include "VolumeEject.h"
#include "VolumeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Lines = QList<QList<QByteArray>>;

// A system with an internal SATA disk (sda), a USB disk (sdb), a memory card (mmcblk0, removable), a disk
// image (loop3), its disks' labels, and a folder standing for the desktop's share mount.
class VolumeFixture {
public:
    VolumeFixture()
    {
        const QString pci = QStringLiteral("sys/devices/pci0000:00/");
        // The two sda partitions share one disk folder on an ATA path and are expected to be
        // internal. The next device sits below a usb2 folder, which is what makes it external in
        // the table test.
        addDevice("sda1", pci + "0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", true, false);
        addDevice("sda2", pci + "0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", true, false);
        addDevice("sdb1", pci + "0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", true,
                  false);
        // The card is mounted as a whole device without a partition, so its parent folder is
        // passed here and addDevice appends the name.
        addDevice("mmcblk0", pci + "0000:00:1c.0/mmc_host/mmc0/mmc0:0001/block", false, true);
        addDevice("loop3", QStringLiteral("sys/devices/virtual/block"), false, false);
        folder.makeFolder("labels");
        // Label links carry escaped names, here \x20 for a space, and the volume is expected to be
        // called Photos Disk. The link points to the device path, which ties the label to the sdb1
        // mount.
        QFile::link("/dev/sdb1", folder.filePath("labels/Photos\\x20Disk"));
        // The root's device has a label too, so a test can show that the root keeps its own name
        // regardless.
        QFile::link("/dev/sda1", folder.filePath("labels/system"));
        folder.makeFolder("gvfs/smb-share:server=nas,share=docs");
        folder.makeFolder("gvfs/sftp:host=nas");
        // These fields replace the machine's sysfs, label links, home and user, so the results do
        // not depend on where the test runs.
        system.sysfsFolder = folder.filePath("sys");
        system.labelsFolder = folder.filePath("labels");
        system.home = "/home/u";
        system.user = "u";
    }

    QString gvfs() const { return folder.filePath("gvfs"); }

    TemporaryFolder folder;
    VolumeSystem system;

private:
    // A block device at its sysfs folder; a partition lies in its disk's folder.
    void addDevice(const QString& name, const QString& diskFolder, bool isPartition, bool isRemovable)
    {
        // For a partition diskFolder is the disk itself; for a whole device it is the folder
        // above. With sdb1 the disk is .../block/sdb and the device .../block/sdb/sdb1, while
        // loop3 is both disk and device.
        const QString disk = isPartition ? diskFolder : diskFolder + u'/' + name;
        // The removable file belongs to the disk, so a partition's answer has to be looked up one
        // folder higher.
        folder.write(disk + "/removable", isRemovable ? "1\n" : "0\n");
        QString device = disk;
        if (isPartition) {
            device = disk + u'/' + name;
            folder.write(device + "/partition", "1\n");
        }
        folder.makeFolder("sys/class/block");
        // As in the real sysfs, the device is reached by its name through a link, and the folder
        // above the link's target reveals the disk of a partition.
        QFile::link(folder.filePath(device), folder.filePath("sys/class/block/" + name));
    }
};

TEST(VolumeListTest, AMountTableGivesTheListedVolumesTheirFactsAndEjectCommands)
{
    VolumeFixture fixture;
    const QByteArray gvfs = LocalPath::toBytes(fixture.gvfs());
    // Fourteen mounts give ten volumes. The proc, tmpfs and portal mounts are not listed, the
    // second mount on /mnt/share does not add a second row, and the gvfs mount is replaced by the
    // share folder inside it. The sftp folder there gives no volume.
    const QByteArray table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "23 22 0:5 / /proc rw - proc proc rw\n"
                             "30 22 8:17 / /media/u/My\\040Backup rw - ext4 /dev/sdb1 rw\n"
                             "31 22 7:3 / /media/u/Image ro - iso9660 /dev/loop3 ro\n"
                             "32 22 0:40 / /home/u/image ro - fuse.squashfuse squashfuse ro\n"
                             "33 22 0:41 / /srv/nfs rw - nfs4 nas:/export rw\n"
                             "34 22 0:42 / /mnt/share rw - cifs //nas/share rw\n"
                             "35 22 0:43 / /home/u/remote rw - fuse.sshfs u@host:/ rw\n"
                             "36 22 0:44 / /mnt/ram rw - tmpfs tmpfs rw\n"
                             "37 22 8:2 / /mnt/data rw - ext4 /dev/sda2 rw\n"
                             "38 22 179:0 / /run/media/u/CARD rw - vfat /dev/mmcblk0 rw\n"
                             "39 22 0:45 / /home/u/.cache/doc rw - fuse.portal portal rw\n"
                             "40 22 0:46 / " +
                             gvfs +
                             " rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                             "41 34 0:47 / /mnt/share rw - cifs //nas/other rw\n";
    const QString docs = fixture.gvfs() + "/smb-share:server=nas,share=docs";
    const QString udisks = "/usr/bin/udisksctl";
    // The rows follow the order of the table, with the desktop share last. An empty command list
    // belongs to a volume that cannot be ejected, and its commands are not compared.
    const struct Row {
        QString rootPath;
        QString name;
        bool isLocal, isInternal, isRemovable, isEjectable;
        Lines commands; // only for ejectable volumes
    } expected[] = {
        {"/", PlatformWords::thisComputer(), true, true, false, false, {}},
        {"/media/u/My Backup",
         "Photos Disk",
         true,
         false,
         false,
         true,
         {{"/usr/bin/udisksctl", "unmount", "-b", "/dev/sdb1"},
          {"/usr/bin/udisksctl", "power-off", "-b", "/dev/sdb"}}},
        {"/media/u/Image",
         "Image",
         true,
         false,
         false,
         true,
         {{"/usr/bin/udisksctl", "unmount", "-b", "/dev/loop3"},
          {"/usr/bin/udisksctl", "loop-delete", "-b", "/dev/loop3"}}},
        {"/home/u/image", "image", true, false, false, true, {{"fusermount3", "-u", "/home/u/image"}}},
        {"/srv/nfs", "nfs", false, true, false, true, {{"/bin/umount", "/srv/nfs"}}},
        {"/mnt/share", "share", false, true, false, true, {{"/bin/umount", "/mnt/share"}}},
        {"/home/u/remote", "remote", false, false, false, true, {{"fusermount3", "-u", "/home/u/remote"}}},
        {"/mnt/data", "data", true, true, false, false, {}},
        {"/run/media/u/CARD",
         "CARD",
         true,
         true,
         true,
         true,
         {{"/usr/bin/udisksctl", "unmount", "-b", "/dev/mmcblk0"},
          {"/usr/bin/udisksctl", "power-off", "-b", "/dev/mmcblk0"}}},
        {docs, "docs on nas", false, false, false, true, {{"gio", "mount", "-u", LocalPath::toBytes(docs)}}},
    };
    const auto volumes = VolumeList::volumes(MountTable::parse(table), fixture.system);
    // The loop below indexes the volumes by row, so a different count has to end the test here.
    ASSERT_EQ(volumes.size(), std::size(expected));
    for (size_t index = 0; index < std::size(expected); ++index) {
        const Row& row = expected[index];
        const MountedVolume& volume = volumes[qsizetype(index)];
        SCOPED_TRACE(row.rootPath.toStdString());
        EXPECT_EQ(volume.rootPath, row.rootPath);
        EXPECT_EQ(volume.name, row.name);
        EXPECT_EQ(volume.isLocal, row.isLocal);
        EXPECT_EQ(volume.isInternal, row.isInternal);
        EXPECT_EQ(volume.isRemovable, row.isRemovable);
        EXPECT_EQ(volume.isEjectable, row.isEjectable);
        if (volume.isEjectable) {
            // The card shows the case where device and disk are the same: mmcblk0 is both
            // unmounted and powered off.
            EXPECT_EQ(VolumeEject::commandLines(volume, udisks, "/bin/umount"), row.commands);
        }
    }

    // A path's volume, listed or not, has the same facts as its row.
    const auto entries = MountTable::parse(table);
    // The whole record is compared, so a volume found from a path must agree with the list in each
    // compared fact. The second path lies inside the desktop share and ends in a slash, and still
    // leads to the share's own row.
    EXPECT_EQ(VolumeList::holding(entries, "/media/u/My Backup/photos/a.jpg", fixture.system), volumes[1]);
    EXPECT_EQ(VolumeList::holding(entries, docs + "/reports/", fixture.system), volumes.last());
    EXPECT_EQ(VolumeList::holding(entries, "/home/u/Documents", fixture.system), volumes[0]);
    // A path on the share mount but outside a recognised share gives nothing. It must not fall
    // through to the root, which would present it as part of this computer's disk.
    EXPECT_FALSE(VolumeList::holding(entries, fixture.gvfs(), fixture.system)) << "the share mount itself";
    EXPECT_FALSE(VolumeList::holding(entries, fixture.gvfs() + "/sftp:host=nas", fixture.system));
    const auto hidden = VolumeList::holding(entries, "/home/u/.cache/doc/1", fixture.system);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->rootPath, "/home/u/.cache/doc");
    EXPECT_TRUE(hidden->isEjectable) << "a FUSE mount the list hides is still ejected from a pane";
    // The fixture labels this device system, yet the label is not used for the root.
    EXPECT_EQ(VolumeList::name({"/", "ext4", "/dev/sda1"}, fixture.system), PlatformWords::thisComputer())
        << "the root is this computer whatever its label";
}

TEST(VolumeListTest, ListedMounts)
{
    // The defaults describe an ordinary disk partition, so the rows that pass just a path test the
    // place alone.
    const auto mount = [](const char* point, const char* type = "ext4", const char* source = "/dev/sdb1") {
        return MountTableEntry{point, type, source};
    };
    // Both the place and the type decide. A mount must lie below a known parent, so /media itself
    // is out, and under /run/media the next folder must be the user's own. Hidden names and tmpfs
    // are left out even in a listed place. The home is matched as a whole component, so /home/uu
    // is not inside /home/u.
    const struct {
        MountTableEntry entry;
        bool listed;
    } cases[] = {
        {mount("/"), false}, // listed by its own rule, first
        {mount("/media/u/USB"), true},
        {mount("/media"), false},
        {mount("/run/media/u/Disk"), true},
        {mount("/run/media/other/Disk"), false},
        {mount("/mnt/backup"), true},
        {mount("/mnt/.snapshots"), false},
        {mount("/mnt/ram", "tmpfs", "tmpfs"), false},
        {mount("/home/u/image", "fuse.squashfuse", "squashfuse"), true},
        {mount("/home/uu/image"), false},
        {mount("/srv/nfs", "nfs4", "host:/export"), true},
        {mount("/run/user/1000", "tmpfs", "tmpfs"), false},
        {mount("/boot/efi", "vfat", "/dev/sda1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeList::isListed(c.entry, "/home/u", "u"), c.listed) << c.entry.mountPoint.constData();
}

TEST(VolumeListTest, ThisSystemListsItsRootFirst)
{
    // This reads the real mount table, so it checks just what can be expected of any machine: the
    // root comes first, under its own name, and cannot be ejected.
    const auto volumes = VolumeList::current();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().rootPath, "/");
    EXPECT_EQ(volumes.first().name, PlatformWords::thisComputer());
    EXPECT_FALSE(volumes.first().isEjectable);
}

} // namespace
