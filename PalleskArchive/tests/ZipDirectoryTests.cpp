/*
 * Checks the reader that sums up a ZIP from its central directory: how many members, how many
 * uncompressed bytes, and whether one is encrypted. Archives made by real tools are compared with
 * what zipinfo says, while hand-built bytes cover sizes and damage those tools would not write.
 * The small builders stack up: little-endian numbers make headers and extra fields, and an end
 * record closes them into a file. The last test turns to decrypting symbolic link targets, where
 * the order of opening, removing and replacing the archive is what counts.
 */
#include "ArchiveFixtures.h"
#include "FileSystemProviderError.h"
#include "ZipDirectory.h"
#include "ZipLinkDecryption.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Pallesk::Testing {

namespace {

// What zipinfo makes of a ZIP file: its member count and uncompressed total, and whether a member is
// encrypted.
ZipDirectory zipinfoSummary(const QString& path)
{
    const QString totals =
        QString::fromUtf8(runProgram(QStringLiteral("zipinfo"), {QStringLiteral("-t"), path}));
    // The optional letters let the pattern match a single member or a single byte too, as in "1
    // file, 9 bytes uncompressed".
    const auto match =
        QRegularExpression(QStringLiteral("(\\d+) files?, (\\d+) bytes? uncompressed")).match(totals);
    EXPECT_TRUE(match.hasMatch()) << totals.toStdString();
    // The verbose text says either "encrypted" or "not encrypted" after the colon. Allowing only
    // blanks in between keeps the second from matching.
    const QString details =
        QString::fromUtf8(runProgram(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path}));
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong(),
            details.contains(QRegularExpression(QStringLiteral("security status:\\s+encrypted")))};
}

QByteArray littleEndian(quint64 value, int width)
{
    // The lowest byte goes first, so 0x0102 in two bytes is 02 01.
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// One central-directory file header with the fields the reader uses.
QByteArray fileHeader(quint16 flags, quint32 size, const QByteArray& name, const QByteArray& extra = {})
{
    // The fixed part is 46 bytes, with the flags at 8, the uncompressed size at 24 and the name
    // length at 28. The zeroed stretches are fields these tests do not set, among them the local
    // header's offset in the last four bytes.
    QByteArray header = littleEndian(0x02014B50, 4) + QByteArray(4, '\0') + littleEndian(flags, 2) +
                        QByteArray(14, '\0') + littleEndian(size, 4) + littleEndian(quint64(name.size()), 2) +
                        littleEndian(quint64(extra.size()), 2) + littleEndian(0, 2) + QByteArray(12, '\0');
    return header + name + extra;
}

QByteArray zip64Extra(quint64 size)
{
    // Id 1, a length of 8 and then the size, 12 bytes in all. A reader turns to it when the
    // header's 32-bit size is 0xFFFFFFFF.
    return littleEndian(0x0001, 2) + littleEndian(8, 2) + littleEndian(size, 8);
}

// A file of a central directory at offset 0 and its end record.
QByteArray zipFile(const QByteArray& directory, quint32 directorySize, quint32 directoryOffset)
{
    // The record is 22 bytes and has no comment. The eight zero bytes include the member counts,
    // so a file built here does not announce its entries.
    return directory + littleEndian(0x06054B50, 4) + QByteArray(8, '\0') + littleEndian(directorySize, 4) +
           littleEndian(directoryOffset, 4) + littleEndian(0, 2);
}

} // namespace

TEST(ZipDirectoryTest, CountsSizesAndEncryptionAsZipinfoDoes)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString tree = fixtures.treePath();
    const QString folder = fixtures.folder.path();
    // The assertion needs a function returning void. When it fails it leaves only this lambda, and
    // the test goes on.
    const auto shell = [&](const QString& line) { ASSERT_EQ(runShell(line), 0) << line.toStdString(); };
    // The -fz option forces ZIP64 records even for this small tree, and the second archive is
    // packed from standard input, where the size is not known beforehand.
    shell(QStringLiteral(
              "cd '%1' && zip -q -r -fz '%2/zip64.zip' . && echo streamed | zip -q '%2/stream.zip' -")
              .arg(tree, folder));
    // Comments of the largest size and of a few bytes, ending in the end record's signature bytes.
    shell(QStringLiteral("cd '%1' && python3 -c \"import zipfile\n"
                         "for name, comment in (('comment.zip', b'x' * 65531 + b'PK\\x05\\x06'),"
                         " ('tail.zip', b'note PK\\x05\\x06')):\n"
                         "  z = zipfile.ZipFile(name, 'w'); z.writestr('a.txt', b'a' * 1000);"
                         " z.writestr('b/c.txt', b'c'); z.comment = comment; z.close()\"")
              .arg(folder));
    const QStringList archives{
        fixtures.zip(QStringLiteral("plain.zip")),
        folder + QStringLiteral("/zip64.zip"),
        folder + QStringLiteral("/stream.zip"),
        folder + QStringLiteral("/comment.zip"),
        folder + QStringLiteral("/tail.zip"),
        fixtures.zip(QStringLiteral("zipcrypto.zip"), QStringLiteral("secret")),
        fixtures.sevenZip(QStringLiteral("aes.zip"), {QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                                                      QStringLiteral("-psecret")})};
    for (const auto& path : archives) {
        const ZipDirectory expected = zipinfoSummary(path);
        // Guards the comparison: two summaries of zero members would otherwise agree without
        // proving a thing.
        EXPECT_GT(expected.entryCount, 0) << path.toStdString();
        EXPECT_EQ(ZipDirectory::read(path), expected) << path.toStdString();
    }
    // The comments are 65531 + 4 = 65535 and 5 + 4 = 9 bytes long and the members are the same, so
    // this difference shows that both comments were written in full.
    EXPECT_EQ(QFile(folder + QStringLiteral("/comment.zip")).size() -
                  QFile(folder + QStringLiteral("/tail.zip")).size(),
              65535 - 9);

    // zipinfo takes signature bytes early in a comment for the end record; the end record is the one whose
    // comment reaches the end of the file.
    shell(QStringLiteral(
              "cd '%1' && python3 -c \"import zipfile\n"
              "z = zipfile.ZipFile('signatures.zip', 'w'); z.writestr('a.txt', b'a' * 1000);"
              " z.writestr('b/c.txt', b'c'); z.comment = b'PK\\x05\\x06' * 16383 + b'xxx'; z.close()\"")
              .arg(folder));
    // The comment is 16383 * 4 + 3 = 65535 bytes. A false record inside it mostly reads the
    // letters PK as its comment length, 19280, and would have to start at byte 46233 to reach the
    // end exactly. Signatures start at multiples of four, so none does. The two members add up to
    // 1000 + 1 bytes.
    EXPECT_EQ(ZipDirectory::read(folder + QStringLiteral("/signatures.zip")), (ZipDirectory{2, 1001, false}));

    // A lone end record is a valid archive without members, not an error.
    const QString empty = fixtures.folder.write(QStringLiteral("empty.zip"), zipFile({}, 0, 0));
    EXPECT_EQ(ZipDirectory::read(empty), ZipDirectory{});
}

TEST(ZipDirectoryTest, AMemberEncryptedOnlyInItsLocalHeaderCountsAsEncrypted)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString plain = fixtures.zip(QStringLiteral("plain.zip"));
    // The counter-check: the same edit on an archive without encryption must not make it count as
    // encrypted.
    ArchiveFixtures::hideEncryptionFlags(plain);
    EXPECT_FALSE(ZipDirectory::read(plain).isEncrypted);
    // ZIP64 directory entries keep the local header's offset in their extra field.
    const auto shell = [&](const QString& line) { ASSERT_EQ(runShell(line), 0) << line.toStdString(); };
    shell(QStringLiteral("cd '%1' && zip -q -r -fz -P secret '%2/zip64.zip' .")
              .arg(fixtures.treePath(), fixtures.folder.path()));
    for (const auto& path : {fixtures.zip(QStringLiteral("hidden.zip"), QStringLiteral("secret")),
                             fixtures.folder.filePath(QStringLiteral("zip64.zip"))}) {
        // From here on the directory no longer tells, so a true answer has to come from following
        // each entry to its local header.
        ArchiveFixtures::hideEncryptionFlags(path);
        const ZipDirectory directory = ZipDirectory::read(path);
        EXPECT_TRUE(directory.isEncrypted) << path.toStdString();
        // Looking into local headers must not change how many members are counted.
        EXPECT_EQ(directory.entryCount, zipinfoSummary(path).entryCount);
    }
}

TEST(ZipDirectoryTest, DamagedOrHostileFilesAreNotAZip)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    QFile plainFile(fixtures.zip(QStringLiteral("plain.zip")));
    ASSERT_TRUE(plainFile.open(QIODevice::ReadOnly));
    const QByteArray plain = plainFile.readAll();
    // 46 fixed bytes and a five-letter name make 51, the length the cases below calculate with.
    const QByteArray header = fileHeader(0, 5, "a.txt");
    const qsizetype size = header.size();
    // The directory sizes are exact where they are not the fault, so each case gets as far as the
    // damage it names. The garbage is longer than 22 + 65535 bytes, the farthest from the end that
    // an end record can start. A directory of 51 + 23 = 74 bytes cannot fit in a file of 51 + 22 =
    // 73. 2^63 is one more than a signed 64-bit number holds, and in the last case each size of
    // 1.5 * 2^62 fits while their sum does not.
    const std::pair<const char*, QByteArray> cases[] = {
        {"garbage", QByteArray(70000, 'x')},
        {"shorter than an end record", QByteArray("PK\x05\x06", 4)},
        {"cut off before its end", plain.left(plain.size() * 2 / 3)},
        {"garbage instead of the end", plain.left(plain.size() - 22) + QByteArray(22, '\x7f')},
        {"directory reaching past the end", zipFile(header, quint32(size) + 23, 0)},
        {"directory offset beyond the end", zipFile(header, quint32(size), 0xFFFFFFF0)},
        {"header cut inside its fixed fields", zipFile(header.left(30), 30, 0)},
        {"a ZIP64 size of 2^63",
         zipFile(fileHeader(0, 0xFFFFFFFF, "a", zip64Extra(quint64(1) << 63)), quint32(size + 12 - 4), 0)},
        {"a total that overflows",
         zipFile(fileHeader(0, 0xFFFFFFFF, "a", zip64Extra((quint64(1) << 62) * 3 / 2)) +
                     fileHeader(0, 0xFFFFFFFF, "b", zip64Extra((quint64(1) << 62) * 3 / 2)),
                 quint32(2 * (size - 4 + 12)), 0)},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = fixtures.folder.write(QStringLiteral("case.zip"), bytes);
        EXPECT_THROW((void)ZipDirectory::read(path), ZipDirectoryError) << name;
    }
    // A file that is not there is a file system error, so callers can tell it from one that is no
    // ZIP.
    EXPECT_THROW((void)ZipDirectory::read(fixtures.folder.filePath(QStringLiteral("missing.zip"))),
                 FileSystemProviderError);
}

TEST(ZipDirectoryTest, TheWalkEndsAtTheFirstNonHeaderAndReadsZip64SizesFromTheExtraField)
{
    // The first entry adds 10, and its flag 0x0008 is not the encryption bit. The second sets that
    // bit and has its size, 7, in a ZIP64 field that comes after an unrelated one, so fields must
    // be skipped by their length. The third has the 0xFFFFFFFF marker but no such field: it is
    // counted and adds nothing. The signature behind it is no file header, so the entry of 1000
    // bytes is not reached. That makes 3 members and 17 bytes.
    const QByteArray directory =
        fileHeader(0x0008, 10, "a") +
        fileHeader(0x0001, 0xFFFFFFFF, "b",
                   littleEndian(0x5455, 2) + littleEndian(1, 2) + QByteArray(1, '\0') + zip64Extra(7)) +
        fileHeader(0, 0xFFFFFFFF, "c") + littleEndian(0x06064B50, 4) + fileHeader(0, 1000, "after the end");
    EXPECT_EQ(ZipDirectory::summarizeEntries(directory), (ZipDirectory{3, 17, true}));
    // From offset 1 the bytes are 02 03, which read as 0x0302. At offset 2 a second byte is
    // lacking, and there, as with a negative offset, the result is empty instead of a read outside
    // the array.
    EXPECT_EQ(ZipDirectory::readLittleEndian(QByteArray("\x01\x02\x03", 3), 1, 2), 0x0302u);
    EXPECT_EQ(ZipDirectory::readLittleEndian(QByteArray("\x01\x02\x03", 3), 2, 2), std::nullopt);
    EXPECT_EQ(ZipDirectory::readLittleEndian(QByteArray("\x01\x02\x03", 3), -1, 2), std::nullopt);
}

// The decryption reads the file it opened at its first link for every later link, whatever comes to lie at
// the path since; a FIFO at the path is not waited on (opening it must not block) and decrypts nothing.
TEST(ZipLinkDecryptionTest, ReadsEveryLinkThroughTheFileItOpenedFirstAndNeverWaitsOnAFifo)
{
    ArchiveFixtures fixtures;
    fixtures.makeTree();
    const QString archive = fixtures.zip(QStringLiteral("links.zip"), QStringLiteral("secret"));
    ZipLinkDecryption links(archive, "secret");
    // This call opens the file even though it finds no such link, and its failure must not spoil
    // the next lookup.
    EXPECT_EQ(links.next("no such link").outcome, ZipLinkDecryption::Outcome::unreadable);
    // Removing the name leaves an already open file readable, so only a second opening by path
    // would run into the FIFO put there next.
    ASSERT_TRUE(QFile::remove(archive));
    ASSERT_EQ(::mkfifo(QFile::encodeName(archive).constData(), 0644), 0);
    const ZipLinkDecryption::Target target = links.next("docs/latest");
    EXPECT_EQ(target.outcome, ZipLinkDecryption::Outcome::decrypted);
    EXPECT_EQ(target.bytes, QByteArray("readme.txt"));

    // A new object has nothing open yet and has to go to the path. Opening a FIFO for reading
    // normally waits for a writer, and as there is none the test would hang here.
    ZipLinkDecryption fromFifo(archive, "secret");
    EXPECT_EQ(fromFifo.next("docs/latest").outcome, ZipLinkDecryption::Outcome::unreadable);
}

} // namespace Pallesk::Testing
