/*
 * Feeds mountinfo text to the parser and then asks which of the parsed mounts holds a path. The
 * order of the entries matters to that question, because a later mount on the same point covers an
 * earlier one. The last test reads the real table.
 */
#include "MountTable.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(MountTableTest, ParsesEntriesWithTheirEscapesResolved)
{
    // The number of optional fields before the lone "-" varies (one, two, then none), so the type
    // can't be found by a fixed column. Escapes are octal: \040 is 32, a space, and \134 is 92, a
    // backslash. The last three lines yield no entry.
    const QByteArray text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/u/My\\040Back\\134up rw shared:9 master:2 - vfat /dev/sdb1 rw\n"
        "41 22 0:50 / /mnt/share rw - cifs //nas/my\\040share rw\n"
        "42 22 0:51 / /mnt/share rw - fuse.sshfs me@box:/ rw\n"
        "bad line\n"
        "43 22 0:52 / /no-type rw -\n"
        "\n";
    const QList<MountTableEntry> expected = {{"/", "ext4", "/dev/sda1"},
                                             {"/media/u/My Back\\up", "vfat", "/dev/sdb1"},
                                             {"/mnt/share", "cifs", "//nas/my share"},
                                             {"/mnt/share", "fuse.sshfs", "me@box:/"}};
    const auto entries = MountTable::parse(text);
    EXPECT_EQ(entries, expected);
    // A backslash with no digits after it stays as it is.
    EXPECT_EQ(MountTable::unescaped("a\\011b\\012\\"), QByteArray("a\tb\n\\"));

    const struct {
        const char* path;
        const char* mountPoint;
        const char* type;
    } cases[] = {
        {"/media/u/My Back\\up/photos/a.jpg", "/media/u/My Back\\up", "vfat"},
        {"/media/u/My Back\\up", "/media/u/My Back\\up", "vfat"},
        {"/media/u/My Back\\upper", "/", "ext4"},
        {"/mnt/share/docs", "/mnt/share", "fuse.sshfs"}, // the last of stacked mounts
        {"/home/u", "/", "ext4"},
    };
    for (const auto& c : cases) {
        const auto mount = MountTable::holding(entries, c.path);
        ASSERT_TRUE(mount) << c.path;
        EXPECT_EQ(mount->mountPoint, c.mountPoint) << c.path;
        EXPECT_EQ(mount->type, c.type) << c.path;
    }
    // mid(1) drops the root entry, and none of the remaining mounts contains the path.
    EXPECT_FALSE(MountTable::holding(entries.mid(1), "/home/u"));
}

TEST(MountTableTest, TheCallingThreadSeesTheRootMount)
{
    const auto mount = MountTable::holding(MountTable::current(), "/");
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->mountPoint, "/");
    EXPECT_FALSE(mount->type.isEmpty());
}
