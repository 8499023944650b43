#include "SearchedFileSystems.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::SearchedFileSystems;

TEST(SearchedFileSystems, ReadsMountPointsAndTypesFromMountInfo)
{
    const QByteArray text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                            "25 22 0:5 / /proc rw,nosuid - proc proc rw\n"
                            "31 22 0:40 / /media/My\\040Disk rw shared:7 master:1 - vfat /dev/sdb1 rw\n"
                            "40 22 0:50 / /mnt/share rw - cifs //server/share rw\n"
                            "garbage line\n"
                            "\n";
    const QList<Mount> expected = {
        {"/", "ext4"}, {"/proc", "proc"}, {"/media/My Disk", "vfat"}, {"/mnt/share", "cifs"}};
    EXPECT_EQ(parseMountInfo(text), expected);
}

TEST(SearchedFileSystems, RulesKeepWalksOnDisksAndOutOfSystemFolders)
{
    const QList<Mount> mounts = {{"/", "ext4"},
                                 {"/proc", "proc"},
                                 {"/run", "tmpfs"},
                                 {"/home", "btrfs"},
                                 {"/mnt/nas", "nfs4"},
                                 {"/media/usb", "exfat"},
                                 {"/mnt/sshfs", "fuse.sshfs"},
                                 {"/srv/image", "squashfs"},
                                 {"/mnt/auto", "autofs"},
                                 {"/mnt/nas", "ext4"}};
    const struct {
        const char* path;
        bool inFolderSearch;
        bool inWholeComputerSearch;
    } cases[] = {
        {"/proc", false, false},         {"/sys", false, false},      // never walked, mounted or not
        {"/dev", false, false},          {"/run", true, false},       // memory file system
        {"/home", true, true},                                        // a disk
        {"/media/usb", true, true},      {"/mnt/sshfs", true, false}, // network
        {"/srv/image", true, false},     {"/mnt/auto", false, false}, // automounter
        {"/mnt/nas", true, true},        // the last mount at a point is the one seen
        {"/home/snapshots", true, true}, // no mount of its own: a subvolume of its parent
    };
    const Rules folderSearch(mounts, false);
    const Rules wholeComputer(mounts, true);
    for (const auto& testCase : cases) {
        EXPECT_EQ(folderSearch.entersMountPoint(testCase.path), testCase.inFolderSearch) << testCase.path;
        EXPECT_EQ(wholeComputer.entersMountPoint(testCase.path), testCase.inWholeComputerSearch)
            << testCase.path;
    }
}
