/*
 * Checks the local provider where the volume itself decides the outcome: read-only, full, on
 * another device, bound over a folder or without a usable trash. Each case prepares a temporary
 * folder, then passes a callback to a helper that runs it with private mounts, where the provider
 * is called on the mounted paths. Files meant for a new volume are written after the mount,
 * because mounting hides what the folder held before. Failures are captured as error values, and
 * the cases then look at the disk to see what was left behind or left alone.
 */
#include "FreedesktopTrash.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

// Cases that need mounts of their own: read-only volumes, full disks, other volumes and bind mounts, made
// in a private mount namespace that only the case's thread sees.
class LocalMounts : public ::testing::Test {
protected:
    // Skipping during setup keeps the body of the case from running, so a user without the needed
    // rights sees a skipped case and not a failed one.
    void SetUp() override
    {
        if (!canMakePrivateMounts())
            GTEST_SKIP() << "private mount namespaces need root (CI runs as root)";
    }

    // Only builds the path; nothing is created.
    QString at(const QString& name) const { return folder.filePath(name); }
    // Lists hidden and system entries too, so leftover partial files and broken links cannot go
    // unnoticed. Sorting by name allows comparison with a fixed list.
    static QStringList entriesOf(const QString& path)
    {
        return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System,
                                    QDir::Name);
    }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
};

} // namespace

TEST_F(LocalMounts, AReadOnlyVolumeRefusesChangesAsReadOnly)
{
    // Has to exist before the volume turns read-only.
    folder.write(QStringLiteral("volume/existing"), "keep");
    folder.write(QStringLiteral("source"), "data");
    const auto volume = at(QStringLiteral("volume"));
    runWithPrivateMounts([&] {
        bindReadOnly(volume);
        EXPECT_TRUE(provider.isReadOnly(volume));
        // A file answers for the volume it lies on, while the folder around the mount stays
        // writable.
        EXPECT_TRUE(provider.isReadOnly(volume + QStringLiteral("/existing")));
        EXPECT_FALSE(provider.isReadOnly(folder.path()));

        const auto inside = volume + QStringLiteral("/new");
        // Compared as a whole, so the path in the error counts too; the checks that follow look
        // only at the kind.
        EXPECT_EQ(providerErrorOf([&] { provider.createFolder(inside); }),
                  FileSystemProviderError::readOnlyDisk(inside));
        // The refusal comes when the writer is made, before any data is written.
        EXPECT_EQ(providerErrorOf([&] { (void)provider.makeWriter(inside); }).kind(), Kind::readOnlyDisk);
        EXPECT_EQ(providerErrorOf([&] { provider.copyItem(at(QStringLiteral("source")), inside); }).kind(),
                  Kind::readOnlyDisk);
        EXPECT_EQ(providerErrorOf([&] { provider.deleteItem(volume + QStringLiteral("/existing")); }).kind(),
                  Kind::readOnlyDisk);
        // Shows both that the deletion was refused and that no attempt left a new entry.
        EXPECT_EQ(entriesOf(volume), QStringList{QStringLiteral("existing")});
    });
}

TEST_F(LocalMounts, AFullDiskFailsWithItsReasonAndKeepsNoPartialFile)
{
    // Three times the size of the 1 MiB disk mounted below.
    folder.write(QStringLiteral("large"), randomBytes(3 * 1024 * 1024, 11));
    // Small enough to fit, so the tree holds one file that can be copied and one that cannot.
    folder.write(QStringLiteral("tree/small"), "small");
    folder.write(QStringLiteral("tree/large"), randomBytes(3 * 1024 * 1024, 12));
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    runWithPrivateMounts([&] {
        mountTmpfs(disk, 1024 * 1024);
        folder.write(QStringLiteral("disk/kept"), "kept");

        const auto copy = disk + QStringLiteral("/large");
        const auto error = providerErrorOf([&] { provider.copyItem(at(QStringLiteral("large")), copy); });
        EXPECT_EQ(error.kind(), Kind::operationFailed);
        // The error names the destination, where space ran out, and not the source.
        EXPECT_EQ(error.path(), copy);
        EXPECT_EQ(error.description(),
                  QStringLiteral("“large” couldn’t be accessed. No space left on device."));
        EXPECT_EQ(providerErrorOf([&] {
                      provider.copyItem(at(QStringLiteral("tree")), disk + QStringLiteral("/tree"));
                  }).kind(),
                  Kind::operationFailed);

        // A replacement that does not fit leaves the file it was to replace as it was.
        const auto kept = disk + QStringLiteral("/kept");
        // Opened on a file that already exists, whose contents have to survive until the new ones
        // are complete.
        auto writer = provider.makeWriter(kept);
        const auto chunk = randomBytes(256 * 1024, 13);
        // Eight chunks of 256 KiB make 2 MiB for a 1 MiB disk. Finishing is part of the same call
        // because the error may surface there as well as in a write.
        const auto writeError = providerErrorOf([&] {
            for (int i = 0; i < 8; ++i)
                writer->write(chunk);
            writer->finish();
        });
        EXPECT_EQ(writeError,
                  FileSystemProviderError::operationFailed(kept, QStringLiteral("No space left on device.")));
        // Cancelling after a failed write has to work and drop the unfinished data.
        writer->cancel();
        EXPECT_EQ(fileContents(kept), QByteArray("kept"));
        // One check for all three failures: no partial "large", no half-copied "tree" and no
        // remains of the writer.
        EXPECT_EQ(entriesOf(disk), QStringList{QStringLiteral("kept")});
    });
}

TEST_F(LocalMounts, CapacityAndVolumesMatchTheSystemTools)
{
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    folder.write(QStringLiteral("tree/file"), randomBytes(200000, 14));
    runWithPrivateMounts([&] {
        mountTmpfs(disk, 8 * 1024 * 1024);
        folder.write(QStringLiteral("disk/some"), randomBytes(300000, 15));
        // Asks for the available space in bytes; the last line of the output is the number below
        // the heading. Nothing writes to the disk before the provider is asked, so the two can be
        // compared exactly.
        const auto df =
            shellOutput(QStringLiteral("df -B1 --output=avail %1 | tail -1").arg(shellQuote(disk)));
        EXPECT_EQ(provider.availableCapacity(disk), df.trimmed().toLongLong());
        EXPECT_TRUE(provider.areOnDifferentVolumes(at(QStringLiteral("tree")), disk));
        // Both lie outside the mount, so they share a volume.
        EXPECT_FALSE(provider.areOnDifferentVolumes(at(QStringLiteral("tree")), folder.path()));

        // A move to another volume copies, with progress, then removes the source.
        QList<CopyProgress> reports;
        provider.moveItem(at(QStringLiteral("tree")), disk + QStringLiteral("/tree"),
                          [&](const CopyProgress& progress) { reports.append(progress); });
        ASSERT_FALSE(reports.isEmpty());
        // The last report holds the totals: one file of 200000 bytes, with the folder around it
        // not counted as a file.
        EXPECT_EQ(reports.last().copiedBytes, 200000);
        EXPECT_EQ(reports.last().copiedFiles, 1);
        EXPECT_FALSE(QDir(at(QStringLiteral("tree"))).exists());
        // The same size and seed give the same bytes again, so the original need not be kept for
        // the comparison.
        EXPECT_EQ(fileContents(disk + QStringLiteral("/tree/file")), randomBytes(200000, 14));

        // Hard links inside a tree moved to another volume stay linked there.
        folder.write(QStringLiteral("linked/one"), "linked");
        ASSERT_EQ(::link(LocalPath::toBytes(at(QStringLiteral("linked/one"))).constData(),
                         LocalPath::toBytes(at(QStringLiteral("linked/two"))).constData()),
                  0);
        provider.moveItem(at(QStringLiteral("linked")), disk + QStringLiteral("/linked"));
        struct stat one {};
        struct stat two {};
        ASSERT_EQ(::lstat(LocalPath::toBytes(disk + QStringLiteral("/linked/one")).constData(), &one), 0);
        ASSERT_EQ(::lstat(LocalPath::toBytes(disk + QStringLiteral("/linked/two")).constData(), &two), 0);
        // Two separate copies would have different inodes and a link count of 1 each, and would
        // take up the space twice.
        EXPECT_EQ(one.st_ino, two.st_ino);
        EXPECT_EQ(one.st_nlink, 2u);
    });
}

TEST_F(LocalMounts, AMoveAcrossABindMountOfOneDeviceCopiesAndDeletes)
{
    folder.write(QStringLiteral("file"), "moved across");
    const auto real = folder.makeFolder(QStringLiteral("real"));
    const auto bound = folder.makeFolder(QStringLiteral("bound"));
    runWithPrivateMounts([&] {
        bindMount(real, bound);
        // Both sides report the same device, yet Linux refuses a rename between two mounts even of
        // one file system. The move therefore cannot rely on this answer and has to copy when the
        // rename is refused.
        ASSERT_FALSE(provider.areOnDifferentVolumes(at(QStringLiteral("file")), bound));
        provider.moveItem(at(QStringLiteral("file")), bound + QStringLiteral("/file"));
        // Read through the original folder, which shows the same contents as the bound one.
        EXPECT_EQ(fileContents(real + QStringLiteral("/file")), QByteArray("moved across"));
        EXPECT_FALSE(QFile::exists(at(QStringLiteral("file"))));
    });
}

// A bind mount of the same file system has the device of its surroundings: deleting a tree that holds one,
// the mount point itself, or the source of a move to another volume stops at it and leaves the bound folder.
TEST_F(LocalMounts, DeletingNeverEntersABindMountOfTheSameFileSystem)
{
    folder.write(QStringLiteral("bound/one"), "1");
    folder.write(QStringLiteral("bound/sub/two"), "2");
    const auto bound = at(QStringLiteral("bound"));
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    runWithPrivateMounts([&] {
        mountTmpfs(disk, 1024 * 1024);
        // Each way pairs a label for failure messages with an action on the tree it is given.
        const QList<std::pair<const char*, std::function<void(const QString& tree)>>> ways{
            {"delete the tree", [&](const QString& tree) { provider.deleteItem(tree); }},
            {"delete the mount point",
             [&](const QString& tree) { provider.deleteItem(tree + QStringLiteral("/mount")); }},
            {"move to another volume",
             [&](const QString& tree) { provider.moveItem(tree, disk + QStringLiteral("/moved")); }},
        };
        int round = 0;
        for (const auto& [what, remove] : ways) {
            // Every way gets a tree of its own, tree1 to tree3, since the one before may be partly
            // deleted. The counter goes up here first, and the lines below reuse its value.
            const auto tree = folder.makeFolder(QStringLiteral("tree%1").arg(++round));
            folder.write(QStringLiteral("tree%1/file").arg(round), "f");
            const auto mount = folder.makeFolder(QStringLiteral("tree%1/mount").arg(round));
            bindMount(bound, mount);
            // Older C++ standards do not let a lambda capture a structured binding directly, hence
            // the named reference.
            const auto error = providerErrorOf([&, &remove = remove] { remove(tree); });
            // Stopping at the mount has to be reported as a failure, not passed over as a finished
            // deletion.
            EXPECT_EQ(error.kind(), Kind::operationFailed) << what;
            // The nested file is checked as well, since a deletion that entered the mount could
            // empty "sub" and still leave both names.
            EXPECT_EQ(entriesOf(bound), (QStringList{QStringLiteral("one"), QStringLiteral("sub")})) << what;
            EXPECT_EQ(fileContents(bound + QStringLiteral("/sub/two")), QByteArray("2")) << what;
            EXPECT_TRUE(QFileInfo(mount).isDir()) << what;
        }
    });
}

// Space is reserved for a sparse file's data only: a 1 GiB file with 2 MiB of data copies onto an 8 MiB
// volume and stays sparse there; one whose data cannot fit fails at once and leaves nothing.
TEST_F(LocalMounts, ASparseFileNeedsRoomForItsDataOnly)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    runWithPrivateMounts([&] {
        mountTmpfs(disk, 8 * mebibyte);
        // Two pieces of 1 MiB, at offsets 1 MiB and 512 MiB; the rest of the 1024 MiB is holes.
        writeSparseFile(disk + QStringLiteral("/fits"), 1024 * mebibyte,
                        {{mebibyte, randomBytes(mebibyte, 21)}, {512 * mebibyte, randomBytes(mebibyte, 22)}});
        // Holds 6 MiB of data, which would fit an empty 8 MiB disk. By the time it is copied,
        // "fits" and its copy have taken 2 MiB each, leaving about 4.
        writeSparseFile(
            at(QStringLiteral("too-much")), 1024 * mebibyte,
            {{0, randomBytes(3 * mebibyte, 23)}, {900 * mebibyte, randomBytes(3 * mebibyte, 24)}});

        provider.copyItem(disk + QStringLiteral("/fits"), disk + QStringLiteral("/copy"));
        // Compares where the data lies, so a copy with its holes filled in would fail even though
        // it reads the same.
        EXPECT_EQ(dataSpans(disk + QStringLiteral("/copy")), dataSpans(disk + QStringLiteral("/fits")));
        EXPECT_EQ(allocatedBytes(disk + QStringLiteral("/copy")), 2 * mebibyte);

        const auto error = providerErrorOf(
            [&] { provider.copyItem(at(QStringLiteral("too-much")), disk + QStringLiteral("/too-much")); });
        EXPECT_EQ(error.description(),
                  QStringLiteral("“too-much” couldn’t be accessed. No space left on device."));
        EXPECT_EQ(entriesOf(disk), (QStringList{QStringLiteral("copy"), QStringLiteral("fits")}));
    });
}

// A source that shrinks during the copy: the copy ends where the source now ends, gives back the blocks
// reserved past that, reports what it wrote, and has no name until it is whole.
TEST_F(LocalMounts, ASourceThatShrinksGivesACopyOfWhatWasRead)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    runWithPrivateMounts([&] {
        // A tmpfs clones nothing, so the copy goes in chunks with progress between them.
        mountTmpfs(disk, 128 * mebibyte);
        const auto data = randomBytes(40 * mebibyte, 25);
        writeFileContents(disk + QStringLiteral("/source"), data);
        const auto source = LocalPath::toBytes(disk + QStringLiteral("/source"));
        const auto copy = disk + QStringLiteral("/copy");
        QList<CopyProgress> reports;
        bool namedEarly = false;
        provider.copyItem(disk + QStringLiteral("/source"), copy, [&](const CopyProgress& progress) {
            // The source is halved at the first report, while the copy is under way. The expected
            // 20 MiB rely on that report coming before more than 20 MiB have been copied.
            if (reports.isEmpty()) {
                // A failed assertion here leaves only the callback, not the whole test.
                ASSERT_EQ(::truncate(source.constData(), 20 * mebibyte), 0);
            }
            reports.append(progress);
            // While no file counts as copied, the destination name must not exist. The flag stays
            // set once raised, so one early sighting is enough to fail.
            namedEarly = namedEarly || (progress.copiedFiles == 0 && QFileInfo::exists(copy));
        });
        EXPECT_FALSE(namedEarly);
        EXPECT_EQ(QFileInfo(copy).size(), 20 * mebibyte);
        // Compared as a plain condition, so a failure does not print 20 MiB of data.
        EXPECT_TRUE(fileContents(copy) == data.left(20 * mebibyte));
        // Space kept for the original 40 MiB would show here even though the file size is right.
        EXPECT_EQ(allocatedBytes(copy), 20 * mebibyte);
        // The first report did the shrinking, so another has to follow to show that copying went
        // on afterwards.
        ASSERT_GE(reports.size(), 2);
        EXPECT_EQ(reports.last().copiedBytes, 20 * mebibyte);
        EXPECT_EQ(reports.last().copiedFiles, 1);
        EXPECT_EQ(entriesOf(disk), (QStringList{QStringLiteral("copy"), QStringLiteral("source")}));
    });
}

TEST_F(LocalMounts, AVolumeGetsItsOwnTrash)
{
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    runWithPrivateMounts([&] {
        mountTmpfs(disk, 1024 * 1024);
        folder.write(QStringLiteral("disk/sub/doomed"), "d");
        const auto trashed = provider.moveToTrash(disk + QStringLiteral("/sub/doomed"));
        // The trash lies at the top of the volume and carries the user's id: for root it is
        // ".Trash-0".
        const auto trash = disk + QStringLiteral("/.Trash-%1").arg(::geteuid());
        EXPECT_EQ(trashed, trash + QStringLiteral("/files/doomed"));
        // Index 1 is the second line, after the heading. The path is relative to the top of the
        // volume, so it does not depend on where the volume is mounted.
        EXPECT_EQ(fileContents(trash + QStringLiteral("/info/doomed.trashinfo")).split('\n').value(1),
                  QByteArray("Path=sub/doomed"));
        // Where the tool is installed, a separate reader of the same trash layout also has to find
        // the file, under its full original path.
        if (hasProgram(QStringLiteral("trash-list"))) {
            const auto listed = shellOutput(QStringLiteral("trash-list"));
            EXPECT_TRUE(listed.contains(LocalPath::toBytes(disk) + "/sub/doomed")) << listed.toStdString();
        }
    });
}

TEST_F(LocalMounts, AVolumeWithoutAUsableTrashSaysSo)
{
    // The temporary folder is opened to 0755 next, so that the user without privileges can reach
    // the disk inside it.
    const auto disk = folder.makeFolder(QStringLiteral("disk"));
    ::chmod(LocalPath::toBytes(folder.path()).constData(), 0755);
    runWithPrivateMounts([&] {
        // Mode 0755 lets only the owner of the volume's top folder create entries there, so
        // another user cannot make a trash folder. The folder inside is opened to everyone, which
        // lets that user own a file on the volume all the same.
        mountTmpfs(disk, 1024 * 1024, QStringLiteral("mode=0755"));
        const auto open = folder.makeFolder(QStringLiteral("disk/open"));
        ::chmod(LocalPath::toBytes(open).constData(), 0777);
        runWithoutPrivileges([&] {
            // Written after the privileges are dropped, so the file belongs to the user who tries
            // to trash it.
            writeFileContents(open + QStringLiteral("/mine"), "mine");
            const auto error =
                providerErrorOf([&] { (void)provider.moveToTrash(open + QStringLiteral("/mine")); });
            EXPECT_EQ(error.kind(), Kind::operationFailed);
            EXPECT_TRUE(error.reason().contains(QStringLiteral("no Trash"))) << error.reason().toStdString();
            // The refusal leaves the file in place: it is neither deleted for good nor emptied.
            EXPECT_EQ(fileContents(open + QStringLiteral("/mine")), QByteArray("mine"));
        });
    });
}

} // namespace Pallesk::Testing
