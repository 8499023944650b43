/*
 * Checks what the provider reports, and what it leaves on disk, when the system refuses an
 * operation. Root prepares the files, the operations run inside runWithoutPrivileges on a thread
 * that has given up root, and checks placed after that call run as root again. Errors have to name
 * the item that was refused and not just the one asked for, and a copy that stops must leave no
 * destination. Without root the whole fixture is skipped.
 */
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "LocalTestSupport.h"
#include "LocalTreeRemover.h"
#include "TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Pallesk::Testing {

namespace {

using Kind = FileSystemProviderError::Kind;

// Refused permissions, seen by a thread that gave up root. The fixture is made by root; the open folder is
// writable by everyone, the closed one by nobody but root.
class LocalPermissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!canDropPrivileges())
            GTEST_SKIP()
                << "refusing a permission to root needs a thread that drops privileges (run as root)";
        ::chmod(LocalPath::toBytes(folder.path()).constData(), 0755);
        // The 0755 set above lets the unprivileged thread pass through the temporary folder;
        // otherwise every path below it would be refused and no test could tell which item was at
        // fault. Modes are set with chmod after creation because the umask does not affect chmod.
        open = folder.makeFolder(QStringLiteral("open"));
        ::chmod(LocalPath::toBytes(open).constData(), 0777);
        closed = folder.makeFolder(QStringLiteral("closed"));
        folder.write(QStringLiteral("closed/secret"), "s");
        folder.write(QStringLiteral("closed/inner/file"), "f");
        ::chmod(LocalPath::toBytes(closed).constData(), 0700);
        folder.write(QStringLiteral("readable/visible"), "v");
        // This file is closed while its folder can be listed and has a readable neighbour, so a
        // refusal here belongs to the file and not to the folder.
        secret = folder.write(QStringLiteral("readable/private"), "p");
        ::chmod(LocalPath::toBytes(secret).constData(), 0600);
    }

    QString at(const QString& name) const { return folder.filePath(name); }

    TemporaryFolder folder;
    LocalFileSystemProvider provider;
    QString open;
    QString closed;
    QString secret;
};

} // namespace

TEST_F(LocalPermissions, RefusalsArePermissionDeniedForTheRightItem)
{
    runWithoutPrivileges([&] {
        EXPECT_EQ(providerErrorOf([&] { (void)provider.contentsOfFolder(closed); }),
                  FileSystemProviderError::permissionDenied(closed));
        EXPECT_EQ(providerErrorOf([&] { (void)provider.readContents(secret); }),
                  FileSystemProviderError::permissionDenied(secret));
        // Only makeWriter is called, so the refusal has to come when the writer is made, not at
        // the first write or at finish.
        const auto refusedFile = at(QStringLiteral("readable/new"));
        EXPECT_EQ(providerErrorOf([&] { (void)provider.makeWriter(refusedFile); }),
                  FileSystemProviderError::permissionDenied(refusedFile));
        EXPECT_EQ(providerErrorOf([&] { provider.createFolder(refusedFile); }).kind(),
                  Kind::permissionDenied);
        // Removing an entry needs write permission on the folder that holds it; the mode of the
        // file itself does not matter.
        EXPECT_EQ(
            providerErrorOf([&] { provider.deleteItem(at(QStringLiteral("readable/visible"))); }).kind(),
            Kind::permissionDenied);
        // The destination folder is writable by everyone, so the refusal comes from the folder the
        // file would leave.
        EXPECT_EQ(providerErrorOf([&] {
                      provider.moveItem(at(QStringLiteral("readable/visible")), open + "/v");
                  }).kind(),
                  Kind::permissionDenied);
        // The file exists, but its folder may not be searched. That has to be permissionDenied and
        // not notFound, since nothing is known about whether the item is there.
        const auto missing =
            providerErrorOf([&] { (void)provider.item(closed + QStringLiteral("/secret")); });
        EXPECT_EQ(missing.kind(), Kind::permissionDenied);
        // The same rule for existingItem: it must throw, so that a refusal is not mistaken for an
        // absent item.
        EXPECT_THROW((void)provider.existingItem(closed + QStringLiteral("/secret")),
                     FileSystemProviderError);
    });
    // Checked as root after the thread has ended: neither the refused delete nor the refused move
    // took the file away.
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("readable/visible"))));
}

TEST_F(LocalPermissions, ACopyStoppedByAnUnreadableFileNamesItAndLeavesNothing)
{
    runWithoutPrivileges([&] {
        const auto destination = open + QStringLiteral("/copy");
        // The readable neighbour may already be copied when the private file fails, so the
        // destination can be partly made and has to be removed again.
        const auto error =
            providerErrorOf([&] { provider.copyItem(at(QStringLiteral("readable")), destination); });
        EXPECT_EQ(error, FileSystemProviderError::permissionDenied(secret));
        EXPECT_FALSE(QFileInfo::exists(destination));
        // The details of a folder whose entries may not be read still come, without a count.
        const auto details = provider.details(closed);
        // Reading the folder's own attributes needs only search permission on its parent, while
        // counting needs read permission on the folder itself. The count is therefore empty
        // instead of zero or an error.
        EXPECT_FALSE(details.itemCount.has_value());
        EXPECT_TRUE(details.item.isDirectory);
    });
}

// The same among sibling folders that other threads are copying meanwhile: the first failure is the copy's,
// and the clean-up comes after every thread has stopped.
TEST_F(LocalPermissions, AFailureInOneOfManySiblingFoldersNamesItAndLeavesNothing)
{
    // 16 folders of 20 files at 4000 bytes each make 320 files and 1280000 bytes, which gives
    // other threads work to be busy with when the refused file is reached.
    for (int f = 0; f < 16; ++f) {
        for (int i = 0; i < 20; ++i)
            folder.write(QStringLiteral("siblings/folder%1/file%2").arg(f).arg(i), QByteArray(4000, 'x'));
    }
    const auto refused = folder.write(QStringLiteral("siblings/folder9/refused"), "r");
    ::chmod(LocalPath::toBytes(refused).constData(), 0600);
    runWithoutPrivileges([&] {
        const auto destination = open + QStringLiteral("/copy");
        const auto error =
            providerErrorOf([&] { provider.copyItem(at(QStringLiteral("siblings")), destination); });
        EXPECT_EQ(error, FileSystemProviderError::permissionDenied(refused));
        EXPECT_FALSE(QFileInfo::exists(destination));
    });
}

TEST_F(LocalPermissions, ADeviceThatCannotBeRecreatedFailsClearly)
{
    const auto device = at(QStringLiteral("devices/null"));
    folder.makeFolder(QStringLiteral("devices"));
    // An ordinary file beside the device gives the copy something it may already have made, so the
    // check for an absent destination also covers the clean-up.
    folder.write(QStringLiteral("devices/before"), "b");
    // Making a device node takes a privilege that root has here and the copying thread has given
    // up, so the copy can read about the device but not recreate it.
    ASSERT_EQ(::mknod(LocalPath::toBytes(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    runWithoutPrivileges([&] {
        const auto destination = open + QStringLiteral("/devices");
        const auto error =
            providerErrorOf([&] { provider.copyItem(at(QStringLiteral("devices")), destination); });
        EXPECT_EQ(error.kind(), Kind::operationFailed);
        EXPECT_EQ(error.path(), device);
        // The reason text must keep the word "device"; changing that message means changing this
        // check too.
        EXPECT_TRUE(error.reason().contains(QStringLiteral("device"))) << error.reason().toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination));
    });
}

TEST_F(LocalPermissions, CleaningUpACopyRemovesReadOnlyFoldersItMade)
{
    runWithoutPrivileges([&] {
        // The tree is made on the unprivileged thread so that this thread owns it. An owner may
        // change modes back even on folders it cannot write to at the moment.
        const auto tree = open + QStringLiteral("/tree");
        QDir().mkpath(tree + QStringLiteral("/locked/deeper"));
        writeFileContents(tree + QStringLiteral("/locked/deeper/file"), "f");
        ::chmod(LocalPath::toBytes(tree + QStringLiteral("/locked/deeper")).constData(), 0555);
        ::chmod(LocalPath::toBytes(tree + QStringLiteral("/locked")).constData(), 0500);
        // An ordinary removal respects the modes; the clean-up of the copier's own tree does not need to.
        EXPECT_EQ(LocalTreeRemover::remove(LocalPath::toBytes(tree)), EACCES);
        // The file is still there, because unlinking it needs write permission on deeper, which
        // has mode 0555. Both removers return an error number, with 0 for success.
        EXPECT_EQ(LocalTreeRemover::removeOwnTree(LocalPath::toBytes(tree)), 0);
        EXPECT_FALSE(QFileInfo::exists(tree));
    });
}

} // namespace Pallesk::Testing

namespace Pallesk::Testing {

// A drop folder (written to, not listed) takes copies of files and folders.
TEST_F(LocalPermissions, ACopyGoesIntoAFolderThatCannotBeListed)
{
    // Mode 0733 gives others write and search permission but not read: entries can be created and
    // opened by name, but the folder cannot be listed. A copy that lists its destination folder
    // first would fail here.
    const auto drop = folder.makeFolder(QStringLiteral("drop"));
    ::chmod(LocalPath::toBytes(drop).constData(), 0733);
    folder.write(QStringLiteral("readable/tree/file"), "in a tree");
    ::chmod(LocalPath::toBytes(at(QStringLiteral("readable/tree"))).constData(), 0755);
    runWithoutPrivileges([&] {
        provider.copyItem(at(QStringLiteral("readable/visible")), drop + QStringLiteral("/visible"));
        provider.copyItem(at(QStringLiteral("readable/tree")), drop + QStringLiteral("/tree"));
    });
    // Read back as root, which the drop folder's mode does not hold up.
    EXPECT_EQ(fileContents(drop + QStringLiteral("/visible")), QByteArray("v"));
    EXPECT_EQ(fileContents(drop + QStringLiteral("/tree/file")), QByteArray("in a tree"));
}

} // namespace Pallesk::Testing
