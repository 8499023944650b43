/*
 * Checks FLACTagWriter and FLACCoverReader on a real track encoded by ffmpeg and flac, and on
 * small files put together in memory with assemble(). Tags and a cover are written, then read back
 * through parseBlocks(), frontCover() and the flac and metaflac tools, which therefore have to be
 * installed. Damaged input is checked for refusal, for unchanged bytes on disk and for leftover
 * files.
 */
#include "FLACCoverReader.h"
#include "FLACTagWriter.h"
#include "FileSystemProviderError.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::runProgram;
using Testing::runShell;
using Testing::TemporaryFolder;
using Block = FLACTagWriter::Block;

// A JPEG made by ffmpeg.
QByteArray jpeg(int width, int height)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("cover.jpg"));
    int exitCode = -1;
    runProgram(QStringLiteral("ffmpeg"),
               {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("color=c=teal:s=%1x%2").arg(width).arg(height), QStringLiteral("-frames:v"),
                QStringLiteral("1"), path},
               &exitCode);
    // ASSERT_EQ needs a function that returns void, so a failure is recorded here and the function
    // still returns whatever it can read.
    EXPECT_EQ(exitCode, 0);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-second FLAC encoded by the flac tool, with a SEEKTABLE, a VORBIS_COMMENT and PADDING.
QString encodedFLAC(const TemporaryFolder& folder)
{
    const QString path = folder.filePath(QStringLiteral("track.flac"));
    const QString command =
        QStringLiteral(
            "cd '%1' && ffmpeg -loglevel error -f lavfi -i anoisesrc=d=1:r=44100 -ac 2 -sample_fmt s16 "
            "source.wav && flac -s -S 10 -T TITLE=Old --padding=4096 -o track.flac source.wav")
            .arg(folder.path());
    EXPECT_EQ(runShell(command), 0);
    return path;
}

// Collects the first byte of each block header: the top bit marks the last block, the low seven
// bits give the type. The walk starts after the four-byte marker and ends at the marked block or
// when fewer than four bytes are left.
QByteArray headerBytes(const QByteArray& file)
{
    QByteArray headers;
    for (qsizetype offset = 4; offset + 4 <= file.size();) {
        headers.append(file[offset]);
        const auto bytes = reinterpret_cast<const uchar*>(file.constData() + offset);
        if (bytes[0] & 0x80)
            break;
        // The length is 24 bits, big-endian, and leaves out the header itself: bytes 00 00 22 mean
        // 34, so the walk moves on by 38.
        offset += 4 + ((qsizetype(bytes[1]) << 16) | (bytes[2] << 8) | bytes[3]);
    }
    return headers;
}

TEST(FLACTagWriterTest, ReplacesTagsAndCoverAndKeepsTheAudio)
{
    TemporaryFolder folder;
    const QString path = encodedFLAC(folder);
    const auto before = FLACTagWriter::parseBlocks(readFile(path));
    ASSERT_TRUE(before);
    // Types 0, 3 and 4, then 0x81: type 1, PADDING, with the last-block bit 0x80 set.
    EXPECT_EQ(headerBytes(readFile(path)), QByteArray::fromHex("00030481"));

    const QByteArray cover = jpeg(500, 500);
    FLACTagWriter::write({{QStringLiteral("TITLE"), QStringLiteral("Söng")},
                          {QStringLiteral("TRACKNUMBER"), QStringLiteral("3")}},
                         cover, path);
    const QByteArray after = readFile(path);
    // The padding is gone and the picture, type 6, now ends the list, so it carries the last-block
    // bit: 0x80 + 6 = 0x86.
    EXPECT_EQ(headerBytes(after), QByteArray::fromHex("00030486"));
    EXPECT_EQ(FLACTagWriter::parseBlocks(after)->audio, before->audio);
    int exitCode = -1;
    runProgram(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString listing =
        QString::fromUtf8(runProgram(QStringLiteral("metaflac"), {QStringLiteral("--list"), path}));
    EXPECT_TRUE(listing.contains(QStringLiteral("vendor string: Pallesk")));
    EXPECT_TRUE(listing.contains(QStringLiteral("comment[0]: TITLE=Söng")));
    EXPECT_TRUE(listing.contains(QStringLiteral("type: 3 (Cover (front))")));
    EXPECT_TRUE(listing.contains(QStringLiteral("width: 500")));
    EXPECT_EQ(FLACCoverReader::frontCover(path), cover);
    EXPECT_EQ(folder.path() + QStringLiteral("/track.flac"), path);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files).size(), 2); // no hidden file left

    FLACTagWriter::write({{QStringLiteral("TITLE"), QStringLiteral("Again")}}, std::nullopt, path);
    // Writing without a cover drops the earlier picture, so the comment block becomes the last
    // one: 0x80 + 4 = 0x84.
    EXPECT_EQ(headerBytes(readFile(path)), QByteArray::fromHex("000384"));
}

TEST(FLACTagWriterTest, BlockLayoutAndBodies)
{
    EXPECT_EQ(FLACTagWriter::assemble({{0, QByteArray(34, 'x')}}, "AUDIO"),
              QByteArray("fLaC") + QByteArray::fromHex("80000022") + QByteArray(34, 'x') + "AUDIO");
    // Lengths in a comment block are little-endian, unlike those in block headers: 7 bytes of
    // vendor string, one comment, then 0x0A = 10 bytes for TITLE=Song.
    EXPECT_EQ(FLACTagWriter::vorbisCommentBody({{QStringLiteral("TITLE"), QStringLiteral("Song")}}),
              QByteArray::fromHex("07000000") + "Pallesk" + QByteArray::fromHex("010000000A000000") +
                  "TITLE=Song");
    const QByteArray cover = jpeg(500, 500);
    // Picture fields are big-endian: type 3, a MIME type of 10 bytes, an empty description, width
    // and height 0x1F4 = 500, 0x18 = 24 bits per pixel and no palette colours.
    EXPECT_TRUE(FLACTagWriter::pictureBody(cover).startsWith(
        QByteArray::fromHex("000000030000000A") + "image/jpeg" +
        QByteArray::fromHex("00000000000001F4000001F40000001800000000")));
    EXPECT_TRUE(FLACTagWriter::pictureBody(cover).endsWith(cover));
    EXPECT_EQ(FLACTagWriter::imagePixelSize("not an image"), QSize(0, 0));
    EXPECT_EQ(FLACTagWriter::imagePixelSize(jpeg(320, 200)), QSize(320, 200));
    EXPECT_EQ(FLACTagWriter::imagePixelSize(cover.left(30)), QSize(0, 0));
    // Width and height start at offset 22, after the type (4), the MIME length (4), image/jpeg
    // (10) and the description length (4). They stay zero when the size can't be read.
    EXPECT_EQ(FLACTagWriter::pictureBody("xyz").mid(22, 8), QByteArray(8, '\0'));
}

TEST(FLACTagWriterTest, RefusesDamagedFilesAndLeavesThemUntouched)
{
    TemporaryFolder folder;
    const QByteArray whole =
        FLACTagWriter::assemble({{0, QByteArray(34, 's')}, {3, QByteArray(18, 't')}}, "frames");
    // The intact file has 4 + 38 + 22 + 6 = 70 bytes. The rows break the marker, cut the file at
    // 44 and 56 bytes, or leave the marker with no block after it.
    const QList<QByteArray> damaged{
        "ID3" + whole.mid(3),
        whole.left(4 + 4 + 34 + 2),      // the second header cut off
        whole.left(4 + 4 + 34 + 4 + 10), // the second body runs past the end
        whole.left(4),
    };
    for (const QByteArray& bytes : damaged) {
        const QString path = folder.write(QStringLiteral("bad.flac"), bytes);
        EXPECT_FALSE(FLACTagWriter::parseBlocks(bytes));
        EXPECT_THROW(FLACTagWriter::write({}, std::nullopt, path), FileSystemProviderError);
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_THROW(FLACTagWriter::write({}, std::nullopt, folder.filePath(QStringLiteral("missing.flac"))),
                 FileSystemProviderError);
    // A failed write leaves no temporary file behind, and writing to a missing path doesn't create
    // it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files),
              QStringList{QStringLiteral("bad.flac")});
}

// Byte 3 is the low end of the big-endian type field, so this works for types up to 255; the data
// and its length stay as pictureBody() wrote them.
QByteArray pictureOfType(quint32 type, const QByteArray& data)
{
    QByteArray body = FLACTagWriter::pictureBody(data);
    body[3] = char(type);
    return body;
}

TEST(FLACCoverReaderTest, FindsTheFrontCover)
{
    TemporaryFolder folder;
    const Block info{0, QByteArray(34, 's')};
    QByteArray overlong = pictureOfType(3, "BAD");
    overlong[overlong.size() - 4 - 1] = 100; // the data length claims 100 bytes
    struct Case {
        const char* name;
        QByteArray file;
        std::optional<QByteArray> cover;
    };
    // The rows fix the order of choice: a front cover wins wherever it stands, otherwise the first
    // readable picture is taken. A damaged picture is passed over, but a block that runs past the
    // end of the file leaves no cover at all.
    const QList<Case> cases{
        {"back then front",
         FLACTagWriter::assemble({info, {6, pictureOfType(4, "BACK")}, {6, pictureOfType(3, "FRONT")}}, "a"),
         "FRONT"},
        {"only another type", FLACTagWriter::assemble({info, {6, pictureOfType(0, "OTHER")}}, "a"), "OTHER"},
        {"two of other types",
         FLACTagWriter::assemble({info, {6, pictureOfType(4, "FIRST")}, {6, pictureOfType(0, "SECOND")}},
                                 "a"),
         "FIRST"},
        {"a damaged picture first",
         FLACTagWriter::assemble({info, {6, overlong}, {6, pictureOfType(3, "GOOD")}}, "a"), "GOOD"},
        {"no picture", FLACTagWriter::assemble({info, {4, "x"}}, "a"), std::nullopt},
        {"no FLAC", QByteArray("RIFF....WAVE"), std::nullopt},
        {"picture block past the end",
         FLACTagWriter::assemble({info, {6, pictureOfType(3, "CUT")}}, "").chopped(2), std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FLACCoverReader::frontCover(folder.write(QStringLiteral("c.flac"), row.file)), row.cover);
    }
    EXPECT_EQ(FLACCoverReader::frontCover(folder.filePath(QStringLiteral("missing.flac"))), std::nullopt);
}

} // namespace
} // namespace Pallesk
