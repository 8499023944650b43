// Finding ejectable volumes, the eject command lines, and a failing eject shown to the user.
#include "CommandsTestSupport.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "MountTable.h"
#include "NotificationCenter.h"
#include "PaneMenuQueries.h"
#include "PlatformWords.h"
#include "ProcessRunner.h"
#include "ProviderPath.h"
#include "SettledJobs.h"
#include "VolumeEject.h"

#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

using Lines = QList<QList<QByteArray>>;

TEST(VolumeEjectTest, MountInfoNamesTheVolumeHoldingAPath)
{
    // In mountinfo, a variable number of optional fields such as shared:1 ends at a lone dash, and
    // the type and source follow it. The third line has no optional field at all, so the parser
    // cannot count columns from the left. A space in a path is written as \040 and must be
    // decoded. The last line has no such shape and is dropped, leaving three entries of four
    // lines.
    const QByteArray text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "40 22 8:17 / /media/u/My\\040Backup rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
                            "41 22 0:50 / /mnt/share rw - cifs //nas/share rw\n"
                            "bad line\n";
    const auto entries = VolumeEject::parseMountInfo(text);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].mountPoint, "/media/u/My Backup");
    EXPECT_EQ(entries[1].fileSystemType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");

    // The deepest mount point that covers the path in whole components wins. My Backupper begins
    // with the same letters as My Backup but is another folder, so it falls back to the root. A
    // final slash on the path makes no difference.
    const struct {
        const char* path;
        const char* mountPoint;
    } cases[] = {
        {"/media/u/My Backup/photos/a.jpg", "/media/u/My Backup"},
        {"/media/u/My Backup", "/media/u/My Backup"},
        {"/media/u/My Backupper", "/"},
        {"/mnt/share/", "/mnt/share"},
        {"/home/u", "/"},
    };
    // The result is dereferenced without a check, which works because the table has an entry for
    // the root, and that covers each of these absolute paths.
    for (const auto& c : cases)
        EXPECT_EQ(VolumeEject::mountHolding(entries, c.path)->mountPoint, c.mountPoint) << c.path;
}

TEST(VolumeEjectTest, TheFirstApplyingRuleDecidesEjectability)
{
    using B = std::optional<bool>;
    // An empty optional means the fact is unknown, and its rule is passed over. The first row is
    // ejectable although it is marked internal, because not being local is decided first. In the
    // last row nothing is known, and the answer is no.
    const struct {
        B isLocal, isInternal, isRemovable, isEjectable;
        bool expected;
    } cases[] = {
        {false, true, false, false, true},        // a server share
        {true, false, false, false, true},        // an external disk
        {true, true, true, false, true},          // a removable medium
        {true, true, false, std::nullopt, false}, // the system's disk
        {std::nullopt, std::nullopt, std::nullopt, true, true},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeList::isEjectable(c.isLocal, c.isInternal, c.isRemovable, c.isEjectable), c.expected);
    // These two ask about the mounts of the machine running the test, not about a fixture.
    EXPECT_FALSE(VolumeEject::ejectableVolume("/")) << "the system's root";
    EXPECT_FALSE(VolumeEject::ejectableVolume("/proc/self"));
}

TEST(VolumeEjectTest, CommandLinesUnmountThenPowerOffOrDetach)
{
    // The third value is the mounted device and the fourth the whole disk behind it: sdb1 is
    // unmounted, then sdb is powered off. The flag at the end marks a disk image, whose loop
    // device is detached instead. The share has no device, so it can be unmounted by its path
    // alone.
    const EjectableVolume usb{"/media/u/Backup", "Backup", "/dev/sdb1", "/dev/sdb", false};
    const EjectableVolume image{"/media/u/Image", "Image", "/dev/loop3", {}, true};
    const EjectableVolume share{"/mnt/share", "share", {}, {}, false};
    const QString udisks = "/usr/bin/udisksctl";
    EXPECT_EQ(VolumeEject::commandLines(usb, udisks, "/bin/umount"),
              (Lines{{"/usr/bin/udisksctl", "unmount", "-b", "/dev/sdb1"},
                     {"/usr/bin/udisksctl", "power-off", "-b", "/dev/sdb"}}));
    EXPECT_EQ(VolumeEject::commandLines(image, udisks, "/bin/umount"),
              (Lines{{"/usr/bin/udisksctl", "unmount", "-b", "/dev/loop3"},
                     {"/usr/bin/udisksctl", "loop-delete", "-b", "/dev/loop3"}}));
    EXPECT_EQ(VolumeEject::commandLines(share, udisks, "/bin/umount"),
              (Lines{{"/bin/umount", "/mnt/share"}}));
    // Without udisksctl the same USB volume goes to umount by its mount point, and there is no
    // power-off step.
    EXPECT_EQ(VolumeEject::commandLines(usb, std::nullopt, "/bin/umount"),
              (Lines{{"/bin/umount", "/media/u/Backup"}}));
}

TEST(VolumeEjectTest, FuseMountsAndDesktopSharesEjectThroughTheirOwnTools)
{
    // The file system type now picks the tool, so udisksctl is not used even though its path is
    // given. The gvfs volume also has a fuse type, but its last flag takes precedence and sends it
    // to gio instead of fusermount3.
    EjectableVolume fuse{"/home/u/image", "image", {}, {}, false, "fuse.squashfuse"};
    EjectableVolume gvfs{"/run/user/1000/gvfs/smb-share:server=nas,share=docs",
                         "docs on nas",
                         {},
                         {},
                         false,
                         "fuse.gvfsd-fuse",
                         true};
    // A folder name that is not UTF-8 goes to the tool as its bytes.
    EjectableVolume odd{LocalPath::fromBytes("/mnt/caf\xe9"), "x", {}, {}, false, "fuse.sshfs"};
    const QString udisks = "/usr/bin/udisksctl";
    EXPECT_EQ(VolumeEject::commandLines(fuse, udisks, "/bin/umount"),
              (Lines{{"fusermount3", "-u", "/home/u/image"}}));
    EXPECT_EQ(VolumeEject::commandLines(gvfs, udisks, "/bin/umount"),
              (Lines{{"gio", "mount", "-u", "/run/user/1000/gvfs/smb-share:server=nas,share=docs"}}));
    EXPECT_EQ(VolumeEject::commandLines(odd, udisks, "/bin/umount"),
              (Lines{{"fusermount3", "-u", "/mnt/caf\xe9"}}));

    EXPECT_EQ(VolumeList::gvfsShareName("smb-share:server=nas,share=docs"), "docs on nas");
    // The server and share are found by their keys, with the domain and user left out of the name.
    // The share text is used as it stands, so %20 stays undecoded.
    EXPECT_EQ(VolumeList::gvfsShareName("smb-share:domain=W,server=h.local,share=Team%20A,user=u"),
              "Team%20A on h.local");
    // A name needs the smb-share scheme and both keys; otherwise the result is empty.
    EXPECT_FALSE(VolumeList::gvfsShareName("sftp:host=nas"));
    EXPECT_FALSE(VolumeList::gvfsShareName("smb-share:server=nas"));

    // The root takes the platform's word for this computer. The other rows end up with the last
    // component of their mount point, which is also the fallback for a device without a label.
    const struct {
        MountTableEntry entry;
        QString name;
    } names[] = {
        {{"/", "ext4", "/dev/sda1"}, PlatformWords::thisComputer()},
        {{"/home/u/image", "fuse.squashfuse", "squashfuse"}, "image"},
        {{"/mnt/share", "cifs", "//nas/share"}, "share"},
        {{"/media/u/NO SUCH", "vfat", "/dev/no-such-device"}, "NO SUCH"},
    };
    for (const auto& c : names)
        EXPECT_EQ(VolumeList::name(c.entry), c.name) << c.entry.mountPoint.constData();
}

class EjectProgramsTest : public ::testing::Test {
protected:
    // PATH belongs to the whole process. It must be put back, or later tests would search a folder
    // that is gone.
    void SetUp() override { m_oldPath = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    // Fake udisksctl and umount that record their arguments and end with exitCode; PATH holds only them
    // and the shell's tools.
    void installPrograms(int exitCode)
    {
        for (const auto* name : {"udisksctl", "umount"}) {
            // Each run appends one line with the program's name and its arguments, so counting
            // lines counts runs. The message goes to the error output, apart from the log.
            const QString path = programs.write(
                name,
                QStringLiteral("#!/bin/sh\necho %1 \"$@\" >> '%2'\necho 'target is busy' >&2\nexit %3\n")
                    .arg(name, log())
                    .arg(exitCode)
                    .toUtf8());
            // The execute permission is needed for the script to be found and started as a
            // program.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The folder of the scripts comes first, so they are found before real programs of the
        // same name in /bin or /usr/bin. Those folders stay in the list because the scripts
        // themselves need a shell.
        qputenv("PATH", programs.path().toLocal8Bit() + ":/bin:/usr/bin");
    }
    QString log() const { return programs.filePath("log"); }
    QByteArray logged() const
    {
        // Before the first program has run there is no log, and the empty result lets a waiting
        // test simply ask again.
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QMessageBox* alert() const
    {
        // A closed box may still be a child of the window, so hidden ones are passed over. This
        // lets a test wait for a second alert after closing the first.
        for (auto* box : window.findChildren<QMessageBox*>()) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    }

    TemporaryFolder programs;
    QWidget window;
    QByteArray m_oldPath;
};

TEST_F(EjectProgramsTest, AFailingEjectShowsTheAlertNeverSuccess)
{
    installPrograms(1);
    window.show();
    QStringList announced;
    // Declared after the list that the callback writes to, so it is destroyed before that list.
    QObject receiver;
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, &receiver,
        [&](const Notification& n) { announced << n.userInfo.value("path").toString(); });
    QStringList failed;
    NotificationCenter::shared().observe(VolumeEject::ejectDidFail, &receiver, [&](const Notification& n) {
        failed << n.userInfo.value("path").toString();
    });

    VolumeEject::eject({"/media/u/Backup/", "Backup", "/dev/sdb1", "/dev/sdb", false}, "Backup", &window);
    // Nothing has been waited for yet, so the announcement has to come from within the eject call
    // itself. Listeners thus hear of it before the result of the unmount is known.
    EXPECT_EQ(announced, QStringList{"/media/u/Backup"}) << "announced at once, without the final slash";
    ASSERT_TRUE(waitUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->text(), "“Backup” couldn’t be ejected.");
    EXPECT_EQ(alert()->informativeText(),
              "It may be in use by another app, or Pallesk may still be copying to it. "
              "Close any files on it and try again.");
    // A busy volume is tried again for a moment; a failed unmount powers nothing off.
    const QStringList steps = QString::fromUtf8(logged()).split('\n', Qt::SkipEmptyParts);
    // More than one line means the unmount was repeated. Each line has to be the unmount step, so
    // a single power-off line would make the two counts differ.
    EXPECT_GT(steps.size(), 1);
    EXPECT_EQ(steps.filter("udisksctl unmount -b /dev/sdb1").size(), steps.size()) << logged().toStdString();
    EXPECT_EQ(failed, QStringList{"/media/u/Backup"}) << "the volume stayed";
    // Closing the box hides it from alert(), so the next wait can end only with the alert of the
    // second eject.
    alert()->close();

    // A share goes through umount.
    VolumeEject::eject({"/mnt/share", "share", {}, {}, false}, "share", &window);
    ASSERT_TRUE(waitUntil([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->text(), "“share” couldn’t be ejected.");
    // The log still holds the lines of the first eject, so just its end is compared.
    EXPECT_TRUE(logged().endsWith("umount /mnt/share\n"));
}

TEST_F(EjectProgramsTest, ASuccessfulEjectRunsEveryStepQuietly)
{
    installPrograms(0);
    VolumeEject::eject({"/media/u/Backup", "Backup", "/dev/sdb1", "/dev/sdb", false}, "Backup", &window);
    // Two lines mean both steps have started, the unmount and the power-off.
    ASSERT_TRUE(waitUntil([&] { return logged().count('\n') == 2; }));
    EXPECT_EQ(logged(), "udisksctl unmount -b /dev/sdb1\nudisksctl power-off -b /dev/sdb\n");
    // The steps run on the pool: once it has settled, their end has landed.
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(alert(), nullptr);
}

TEST(EjectValidationTest, ALocalPaneOffTheSystemDiskIsTitledEjectAndDisabled)
{
    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    // Whether the temporary folder lies on an ejectable volume depends on the machine, so the
    // expected title is built from the answer instead of being fixed.
    const auto volume = PaneMenuQueries::currentVolume(provider, {}, folder.path());
    EXPECT_EQ(PaneMenuQueries::ejectMenuTitle(provider, volume),
              volume ? "Eject “" + volume->name + "”" : QStringLiteral("Eject"));
    FileItem one, two;
    one.path = folder.path() + "/a";
    two.path = folder.path() + "/b";
    // With two items selected there is no single volume to name, whatever the folder lies on.
    EXPECT_FALSE(PaneMenuQueries::currentVolume(provider, {one, two}, folder.path())) << "two selected";
    EXPECT_EQ(PaneMenuQueries::ejectMenuTitle(provider, std::nullopt), "Eject");
    const EjectableVolume backup{"/media/u/Backup", "Backup", "/dev/sdb1", "/dev/sdb", false};
    EXPECT_EQ(PaneMenuQueries::ejectMenuTitle(provider, backup), "Eject “Backup”");
}

TEST(PaneMenuQueriesTest, GoToFolderStartsFromTheShownFolder)
{
    // The home folder is shortened to a tilde for a local pane alone, and only as a whole
    // component: /home/user2 is not inside /home/u. On a server the same path is written out,
    // since the local home means nothing there. A final slash is added so that typing can go on
    // from it, but the root keeps its single one.
    LocalFileSystemProvider local;
    auto server = makeServerLikeProvider();
    EXPECT_EQ(PaneMenuQueries::goToFolderText(local, "/home/u/Documents", "/home/u"), "~/Documents/");
    EXPECT_EQ(PaneMenuQueries::goToFolderText(local, "/home/u", "/home/u"), "~/");
    EXPECT_EQ(PaneMenuQueries::goToFolderText(local, "/home/user2", "/home/u"), "/home/user2/");
    EXPECT_EQ(PaneMenuQueries::goToFolderText(*server, "/", "/home/u"), "/");
    EXPECT_EQ(PaneMenuQueries::goToFolderText(*server, "/home/u/x", "/home/u"), "/home/u/x/");
}

} // namespace

namespace {

// Reads the mount table afresh on each call, so it can be polled. Comparing bytes keeps a mount
// point that is not UTF-8 exact.
bool isMounted(const QByteArray& mountPoint)
{
    for (const auto& entry : MountTable::current()) {
        if (entry.mountPoint == mountPoint)
            return true;
    }
    return false;
}

} // namespace

// A real FUSE mount: a squashfs image mounted by squashfuse on a folder whose name is not UTF-8.
TEST(VolumeEjectFuseTest, ASquashfuseImageIsAnnouncedThenEjected)
{
    const QString squashfuse = QStandardPaths::findExecutable("squashfuse");
    const QString mksquashfs = QStandardPaths::findExecutable("mksquashfs");
    // Where this variable is 1, a missing tool or a refused mount fails the test instead of
    // skipping it, so a machine meant to cover FUSE cannot pass by leaving the test out.
    const bool required = qEnvironmentVariableIntValue("PALLESK_REQUIRE_FUSE") == 1;
    if (squashfuse.isEmpty() || mksquashfs.isEmpty() ||
        QStandardPaths::findExecutable("fusermount3").isEmpty() || !QFile::exists("/dev/fuse")) {
        if (required)
            FAIL() << "squashfuse, mksquashfs, fusermount3 and /dev/fuse are required";
        GTEST_SKIP() << "no FUSE here";
    }
    TemporaryFolder folder;
    folder.write("content/a.txt", "a");
    const QByteArray image = LocalPath::toBytes(folder.filePath("image.sqfs"));
    ASSERT_TRUE(
        ProcessRunner::run(LocalPath::toBytes(mksquashfs),
                           {LocalPath::toBytes(folder.filePath("content")), image, "-quiet", "-noappend"})
            .succeeded());
    // The byte e9 alone is not valid UTF-8. The folder is made with mkdir from raw bytes, so the
    // name on disk does not depend on a text conversion.
    const QByteArray mountPoint = LocalPath::toBytes(folder.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(mountPoint.constData(), 0700), 0);
    const auto mounted = ProcessRunner::run(LocalPath::toBytes(squashfuse), {image, mountPoint});
    // Having the tools does not mean a mount is permitted, so this case has its own skip.
    if (!mounted.succeeded()) {
        if (required)
            FAIL() << mounted.errorOutputText().toStdString();
        GTEST_SKIP() << "squashfuse cannot mount here: " << mounted.errorOutputText().toStdString();
    }
    ASSERT_TRUE(isMounted(mountPoint));
    // Covers an early return from a failed assertion. It is declared after the temporary folder
    // and so runs before that folder is deleted, while the image is still mounted inside it. After
    // a successful eject it finds no mount and does nothing.
    const auto unmountAtEnd = qScopeGuard([&] {
        if (isMounted(mountPoint))
            (void)ProcessRunner::run("/usr/bin/fusermount3", {"-u", mountPoint});
    });

    const QString path = LocalPath::fromBytes(mountPoint);
    // Asking with a file inside the mount shows that the volume is found from a path below it, not
    // just from its own mount point.
    const auto volume = VolumeEject::ejectableVolume(path + "/a.txt");
    ASSERT_TRUE(volume.has_value()) << "a FUSE mount of an image is not part of this computer";
    EXPECT_EQ(volume->rootPath, path);
    EXPECT_EQ(volume->fileSystemType, "fuse.squashfuse");
    EXPECT_EQ(volume->name, ProviderPath::lastComponent(path));

    QWidget window;
    QStringList announced;
    QObject receiver;
    NotificationCenter::shared().observe(
        Notifications::volumeWillUnmount, &receiver,
        [&](const Notification& n) { announced << n.userInfo.value("path").toString(); });
    VolumeEject::eject(*volume, volume->name, &window);
    EXPECT_EQ(announced, QStringList{path}) << "announced first";
    // The unmount happens in another process, so the mount table is polled for up to 30 seconds.
    // Settling the jobs afterwards gives a late alert the chance to appear before its absence is
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isMounted(mountPoint); }, 30000));
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
}
