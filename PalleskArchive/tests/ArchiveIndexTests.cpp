/*
 * Builds small archives with real tools and checks what the provider makes of them: which rows it
 * lists, what it says about each, and which bytes it gives back. Expected listings come mainly
 * from an outside tool or from counts worked out by hand, so the index is not measured against
 * itself. The tests go from cleaning one stored name, through whole listings, made-up folders and
 * duplicates, to an archive replaced while its provider lives, and end with encrypted and damaged
 * input. A provider takes the archive's path and an optional password, and its errors surface when
 * contents are asked for.
 */
#include "ArchiveError.h"
#include "ArchiveFileSystemProvider.h"
#include "ArchiveFixtures.h"
#include "ArchiveReader.h"
#include "FileSystemProviderError.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace Pallesk::Testing {

namespace {

// Every path of the index, walked from the root.
QStringList indexedPaths(ArchiveFileSystemProvider& provider, const QString& folder = QStringLiteral("/"))
{
    // Goes depth first and sorts the result, so a comparison does not depend on the order in which
    // the provider returns a folder's items.
    QStringList paths;
    for (const auto& item : provider.contentsOfFolder(folder)) {
        paths.append(item.path);
        if (item.isDirectory)
            paths += indexedPaths(provider, item.path);
    }
    paths.sort();
    return paths;
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives a marker instead of empty bytes, so a missing extraction
    // cannot pass for an empty file and the failed check shows what happened.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ArchiveReaderTest, StoredNamesAreCleanedOrSkipped)
{
    // A null second value means the member is skipped. Empty and single-dot components vanish, so
    // x/./y// becomes x/y, and a name with nothing left is skipped because it means the root. One
    // double-dot component rejects the whole name: a/../b is not resolved to b. __MACOSX is
    // dropped only as the first component, so pictures/__MACOSX/x stays.
    const std::pair<const char*, const char*> cases[] = {
        {"./docs/readme.txt", "docs/readme.txt"},
        {"docs/", "docs"},
        {"/etc/hosts", "etc/hosts"},
        {"a//b/./c", "a/b/c"},
        {"x/./y//", "x/y"},
        {"././.git/config", ".git/config"},
        {"./", nullptr},
        {".", nullptr},
        {"a/../b", nullptr},
        {"../x", nullptr},
        {"__MACOSX/._photo.jpg", nullptr},
        {"pictures/__MACOSX/x", "pictures/__MACOSX/x"},
    };
    for (const auto& [stored, cleaned] : cases) {
        const auto result = ArchiveReader::normalizedEntryPath(QString::fromUtf8(stored));
        // The null has to be caught here: fromUtf8 would turn it into a null QString, which as a
        // value is not equal to nullopt.
        if (cleaned)
            EXPECT_EQ(result, QString::fromUtf8(cleaned)) << stored;
        else
            EXPECT_EQ(result, std::nullopt) << stored;
    }
}

TEST(ArchiveIndexTest, ListingsEqualBsdtarForEveryFormat)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    // The same tree goes through two compressed tars, a 7z and a ZIP, so a field that one format
    // stores differently shows up as a failure naming that archive.
    for (const auto& archive :
         {fixtures.bsdtar(QStringLiteral("t.tar.gz")), fixtures.bsdtar(QStringLiteral("t.tar.zst")),
          fixtures.bsdtar(QStringLiteral("t.7z")), fixtures.zip(QStringLiteral("t.zip"))}) {
        ArchiveFileSystemProvider provider(archive, std::nullopt);
        EXPECT_EQ(indexedPaths(provider), fixtures.listedPaths(archive)) << archive.toStdString();
        const auto readme = provider.item(QStringLiteral("/docs/readme.txt"));
        // The file holds "Read me first." and a line break, 14 + 1 = 15 bytes.
        EXPECT_EQ(readme.sizeInBytes, 15);
        EXPECT_TRUE(readme.modifiedAt.has_value());
        EXPECT_TRUE(provider.item(QStringLiteral("/docs/latest")).isSymbolicLink) << archive.toStdString();
        EXPECT_TRUE(provider.item(QStringLiteral("/.git")).isHidden);
        EXPECT_EQ(provider.details(QStringLiteral("/docs/latest")).symbolicLinkDestination,
                  QStringLiteral("readme.txt"));
        // The mask leaves the nine permission bits, whatever else the mode carries. A read-only
        // file is used because 0444 would not come out of a usual default such as 0644.
        EXPECT_EQ(provider.details(QStringLiteral("/docs/guide/intro.md")).permissions->mode & 0777, 0444);
    }
}

TEST(ArchiveIndexTest, AnArchiveOfManyMembersListsEveryOne)
{
    // More members than one batch of headers handed from the reading thread.
    ArchiveFixtures fixtures;
    // Member i goes into folder i % 7, so number 12 is f05/m0012.txt. The tar holds files only,
    // with no member for a folder.
    const QString archive = fixtures.pythonTar(
        QStringLiteral("many.tar"), QStringLiteral("    for i in range(5000):\n"
                                                   "        add(t, 'f%02d/m%04d.txt' % (i % 7, i), b'x')\n"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    const QStringList paths = indexedPaths(provider);
    // 5000 files plus the seven folders f00 to f06, which the index has to make up.
    EXPECT_EQ(paths.size(), 5007);
    QStringList expected = fixtures.listedPaths(archive);
    // The tool lists stored members only, so the made-up folders are added by hand. The width of 2
    // with a zero fill matches the %02d of the script.
    for (int folder = 0; folder < 7; ++folder)
        expected.append(QStringLiteral("/f%1").arg(folder, 2, 10, QLatin1Char('0')));
    expected.sort();
    EXPECT_EQ(paths, expected);
}

TEST(ArchiveIndexTest, MadeUpParentsHiddenRuleSkippedNamesAndDuplicates)
{
    ArchiveFixtures fixtures;
    const QString archive = fixtures.pythonTar(
        QStringLiteral("odd.tar"), QStringLiteral("    add(t, 'a/b/c.txt', b'c')\n"
                                                  "    add(t, '.git/config', b'x')\n"
                                                  "    add(t, './', kind=tarfile.DIRTYPE, mode=0o755)\n"
                                                  "    add(t, '../escape.txt', b'no')\n"
                                                  "    add(t, '__MACOSX/._c.txt', b'no')\n"
                                                  "    add(t, 'dup.txt', b'first')\n"
                                                  "    add(t, 'dup.txt', b'second!', mode=0o600)\n"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    // Seven members leave six rows. The one named ./ is the root and gets no row, the ../ and
    // __MACOSX names are skipped, and the two dup.txt members share one row. In return /a, /a/b
    // and /.git appear without a member of their own.
    EXPECT_EQ(indexedPaths(provider),
              (QStringList{"/.git", "/.git/config", "/a", "/a/b", "/a/b/c.txt", "/dup.txt"}));
    // No member describes /a, so its date and permissions stay empty instead of being filled with
    // invented values.
    const auto made = provider.details(QStringLiteral("/a"));
    EXPECT_FALSE(made.item.modifiedAt.has_value());
    EXPECT_FALSE(made.permissions.has_value());
    EXPECT_FALSE(provider.item(QStringLiteral("/.git")).isHidden) << "a made-up folder is never hidden";
    // Size and data must come from the same member: 7 is the length of "second!", where the
    // earlier one has 5 bytes.
    EXPECT_EQ(provider.item(QStringLiteral("/dup.txt")).sizeInBytes, 7);
    auto stream = provider.readContents(QStringLiteral("/dup.txt"));
    EXPECT_EQ(stream->next(), QByteArray("second!")) << "the later member's data";
    // A file is not an empty folder, and a path with a trailing slash is not another spelling of
    // /a. Both are refused with an error instead of an empty list.
    EXPECT_THROW(provider.contentsOfFolder(QStringLiteral("/a/b/c.txt")), FileSystemProviderError);
    EXPECT_THROW(provider.contentsOfFolder(QStringLiteral("/a/")), FileSystemProviderError);

    // Here the child comes first and makes up /.git, then the folder's own member arrives. The
    // later member must still take over the made-up entry, which shows in the folder becoming
    // hidden.
    const QString ordered = fixtures.pythonTar(
        QStringLiteral("git.tar"), QStringLiteral("    add(t, '.git/config', b'x')\n"
                                                  "    add(t, '.git/', kind=tarfile.DIRTYPE, mode=0o755)\n"));
    EXPECT_TRUE(ArchiveFileSystemProvider(ordered, std::nullopt).item(QStringLiteral("/.git")).isHidden);
}

TEST(ArchiveIndexTest, AMemberStoredTwiceIsOneRowGivingTheBytesTheToolsExtract)
{
    ArchiveFixtures fixtures;
    // tar -r appends a newer d/x.txt; a ZIP may hold two entries of one name, or name one entry twice in
    // its central directory (which libarchive reads once, as bsdtar lists it).
    fixtures.folder.write(QStringLiteral("tree/d/x.txt"), "one");
    fixtures.folder.write(QStringLiteral("tree/d/y.txt"), "why");
    const QString appended = fixtures.folder.filePath(QStringLiteral("appended.tar"));
    mustRun(QStringLiteral("bsdtar"), {QStringLiteral("-cf"), appended, QStringLiteral("d")},
            fixtures.treePath());
    // The file is overwritten on disk before the append, so the tar ends with two d/x.txt members,
    // of 3 and 7 bytes, around one d/y.txt.
    fixtures.folder.write(QStringLiteral("tree/d/x.txt"), "second!");
    mustRun(QStringLiteral("bsdtar"), {QStringLiteral("-rf"), appended, QStringLiteral("d/x.txt")},
            fixtures.treePath());
    const QString twoEntries = fixtures.pythonZip(QStringLiteral("two.zip"),
                                                  QStringLiteral("    z.writestr('d/x.txt', b'one')\n"
                                                                 "    z.writestr('d/y.txt', b'why')\n"
                                                                 "    z.writestr('d/x.txt', b'second!')\n"));
    // The edit repeats the whole central directory while the data stays stored once. From the end
    // record at e it reads the member count, directory size and directory offset, puts a second
    // copy of the directory behind the first, then writes the doubled counts and size into the
    // moved end record. That record now starts at offset + 2 * size, and its counts begin 8 bytes
    // in. Two members thus become four directory entries.
    const QString namedTwice = fixtures.pythonZip(
        QStringLiteral("twice.zip"),
        QStringLiteral("    z.writestr('d/x.txt', b'second!')\n    z.writestr('d/y.txt', b'why')\n"),
        QStringLiteral(
            "e = d.rfind(b'PK\\x05\\x06')\n"
            "count, size, offset = struct.unpack_from('<HII', d, e + 10)\n"
            "d[:] = d[:offset + size] + d[offset:offset + size] + d[e:]\n"
            "struct.pack_into('<HHI', d, offset + 2 * size + 8, 2 * count, 2 * count, 2 * size)\n"));

    for (const QString& archive : {appended, twoEntries, namedTwice}) {
        const std::string name = QFileInfo(archive).fileName().toStdString();
        ArchiveFileSystemProvider provider(archive, std::nullopt);
        QStringList names;
        for (const auto& item : provider.contentsOfFolder(QStringLiteral("/d")))
            names.append(item.name);
        EXPECT_EQ(names.join(u' ').toStdString(), "x.txt y.txt") << name;
        // The folder's own count must agree with its listing, although the archives hold three or
        // four entries for these two names.
        EXPECT_EQ(provider.details(QStringLiteral("/d")).itemCount, 2) << name;
        EXPECT_EQ(provider.item(QStringLiteral("/d/x.txt")).sizeInBytes, 7) << name;

        QByteArray read;
        const auto stream = provider.readContents(QStringLiteral("/d/x.txt"));
        // The stream hands out chunks until an empty optional, so the whole file is collected
        // before comparing.
        while (const auto chunk = stream->next())
            read += *chunk;
        EXPECT_EQ(read, QByteArray("second!")) << name << ": the row's bytes";
        // Export is checked apart from the stream, so both ways of getting the bytes have to pick
        // the same member as the row's size does.
        const QString exported = archive + QStringLiteral("-x.txt");
        provider.exportItem(QStringLiteral("/d/x.txt"), exported, {});
        EXPECT_EQ(fileBytes(exported), QByteArray("second!")) << name << ": the row's bytes copied out";
        // A folder named after the archive keeps the three extractions apart, so a file left by
        // one cannot satisfy the check of the next.
        const QString extracted =
            fixtures.folder.makeFolder(QFileInfo(archive).fileName() + QStringLiteral("-tool"));
        mustRun(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), extracted});
        EXPECT_EQ(fileBytes(extracted + QStringLiteral("/d/x.txt")), QByteArray("second!"))
            << name << ": what bsdtar -x leaves";
    }
}

TEST(ArchiveIndexTest, ATouchedOrReplacedArchiveIsReadAgain)
{
    ArchiveFixtures fixtures;
    // Both archives hold one member with a name of seven characters and one byte of data, so the
    // two tars come out equally long.
    const QString archive =
        fixtures.pythonTar(QStringLiteral("a.tar"), QStringLiteral("    add(t, 'one.txt', b'1')\n"));
    const QString other =
        fixtures.pythonTar(QStringLiteral("b.tar"), QStringLiteral("    add(t, 'two.txt', b'2')\n"));
    ArchiveFileSystemProvider provider(archive, std::nullopt);
    EXPECT_EQ(indexedPaths(provider), QStringList{"/one.txt"});
    // Kept for comparison: asking again without a change to the file must give this same index.
    const auto first = provider.index();
    EXPECT_EQ(provider.index(), first) << "an unchanged file reuses its index";

    // The same modification time and size, another file: cp -p of an archive of equal length.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &status), 0);
    const QString copy = archive + QStringLiteral(".new");
    mustRun(QStringLiteral("cp"), {QStringLiteral("-p"), other, copy});
    // cp -p carries over the times of b.tar, so those of a.tar are set on the copy, to the
    // nanosecond. The rename then puts a different inode at the path while size and modification
    // time stay as they were, which means a check of those two alone would keep showing one.txt.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(archive).constData()), 0);
    EXPECT_EQ(indexedPaths(provider), QStringList{"/two.txt"});

    mustRun(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2001-01-01"), archive});
    EXPECT_NE(provider.index(), first);
}

TEST(ArchiveIndexTest, EncryptedZipsNeedTheirPasswordAndOther7zDataFailsWithLibarchiveText)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    // One archive uses zip's own password encryption and the other AES-256 written by 7-Zip. Both
    // must lead to the same error and open with the same password.
    for (const auto& archive : {fixtures.zip(QStringLiteral("secret.zip"), QStringLiteral("pa55")),
                                fixtures.sevenZip(QStringLiteral("aes.zip"),
                                                  {QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                                                   QStringLiteral("-ppa55")})}) {
        ArchiveFileSystemProvider locked(archive, std::nullopt);
        // Whether a password is needed can be told without having one, so a caller can ask for it
        // before reading data.
        EXPECT_TRUE(locked.hasEncryptedEntries()) << archive.toStdString();
        try {
            // The opening and the first read are both inside the try, so the error may come from
            // either of them.
            auto stream = locked.readContents(QStringLiteral("/docs/readme.txt"));
            (void)stream->next();
            ADD_FAILURE() << "read without its password";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.kind(), ArchiveError::Kind::passwordRequired);
            EXPECT_EQ(error.description(),
                      QStringLiteral("“") + locked.archiveName() +
                          QStringLiteral("” needs its password, or the one entered isn’t right."));
        }
        ArchiveFileSystemProvider wrong(archive, QStringLiteral("nope"));
        EXPECT_THROW((void)wrong.readContents(QStringLiteral("/docs/readme.txt"))->next(), ArchiveError);
        ArchiveFileSystemProvider opened(archive, QStringLiteral("pa55"));
        EXPECT_EQ(opened.readContents(QStringLiteral("/docs/readme.txt"))->next(),
                  QByteArray("Read me first.\n"));
        // The password is no part of the identity: a provider made again after the password was
        // entered still stands for the same archive.
        EXPECT_EQ(opened.id(), locked.id());
    }
    // Given only a password, 7-Zip encrypts the data and leaves the names readable, so the listing
    // below succeeds even though reading a member fails.
    const QString sevenZip = fixtures.sevenZip(QStringLiteral("secret.7z"), {QStringLiteral("-ppa55")});
    ArchiveFileSystemProvider provider(sevenZip, QStringLiteral("pa55"));
    EXPECT_FALSE(provider.hasEncryptedEntries()) << "no password prompt that cannot help";
    EXPECT_EQ(indexedPaths(provider), fixtures.listedPaths(sevenZip));
    try {
        (void)provider.readContents(QStringLiteral("/docs/readme.txt"))->next();
        ADD_FAILURE() << "libarchive reads no encrypted 7z data";
    } catch (const ArchiveError& error) {
        // The kind matters here: the right password was given, so passwordRequired would ask the
        // user again for something that cannot help.
        EXPECT_EQ(error.kind(), ArchiveError::Kind::toolFailed);
        EXPECT_TRUE(error.description().contains(QStringLiteral("encrypted")))
            << error.description().toStdString();
    }
}

TEST(ArchiveIndexTest, ADamagedFileFailsWithLibarchiveTextButItsRootAnswers)
{
    ArchiveFixtures fixtures;
    const QString path = fixtures.folder.write(QStringLiteral("broken.zip"), "not an archive at all");
    // Neither constructing the provider nor asking for the root may read the archive, or they
    // would fail here too. The root takes its name from the file, and the error waits until the
    // folder is listed.
    ArchiveFileSystemProvider provider(path, std::nullopt);
    EXPECT_EQ(provider.item(QStringLiteral("/")).name, QStringLiteral("broken.zip"));
    EXPECT_THROW(provider.contentsOfFolder(QStringLiteral("/")), ArchiveError);
}

} // namespace Pallesk::Testing
