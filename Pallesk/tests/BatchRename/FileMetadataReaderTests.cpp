// The details reader on fixtures made by ffmpeg and exiftool, and its limit of files in flight.
#include "FileMetadataReader.h"

#include "CommandsTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Pallesk {
namespace {

// Waits up to a minute. A program that can't start, runs too long or exits with another code than
// 0 records a failure with its error output, and the false result lets the caller's ASSERT_TRUE
// end the test.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Only errors are printed, so a failure message holds nothing else, and -y keeps ffmpeg from
// asking before it overwrites a file.
bool ffmpeg(const QStringList& arguments)
{
    return run("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
}

// The item is not marked as a directory; a test that needs one sets the flag itself.
FileItem fileItem(const QString& path)
{
    FileItem item;
    item.path = path;
    item.name = QFileInfo(path).fileName();
    return item;
}

TEST(FileMetadataReaderTests, FixturesGiveTheirFields)
{
    QTemporaryDir folder;
    const auto at = [&](const char* name) { return folder.filePath(name); };
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=red:s=64x48", "-frames:v", "1", at("photo.jpg")}));
    // The space after "Cam 5" is deliberate input: the reader has to trim it from the camera name.
    ASSERT_TRUE(run("exiftool", {"-q", "-overwrite_original", "-DateTimeOriginal=2023:07:14 18:05:09",
                                 "-Model=Cam 5 ", at("photo.jpg")}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=blue:s=10x20", "-frames:v", "1", at("image.png")}));
    // The same PNG bytes under a .txt name. No width comes back for it, so the kind of file is
    // taken from the name and not from the contents.
    ASSERT_TRUE(QFile::copy(at("image.png"), at("image.txt")));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=green:s=64x32:d=1", "-c:v", "mpeg4", "-metadata",
                        "creation_time=2022-01-02T03:04:05Z", at("flat.mp4")}));
    // The frames are copied as they are, 64 by 32, with a quarter turn noted beside them. The
    // reader has to swap the sides and report 32 by 64.
    ASSERT_TRUE(ffmpeg({"-i", at("flat.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", "-metadata",
                        "creation_time=2022-01-02T03:04:05Z", at("turned.mp4")}));
    // The tags are written in fuller forms than the fields keep: track "07/12" must give 7 and
    // date "2019-05-03" the year 2019.
    ASSERT_TRUE(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "anullsrc=r=44100:cl=mono",
                        "-t",
                        "0.3",
                        "-c:a",
                        "libmp3lame",
                        "-id3v2_version",
                        "4",
                        "-metadata",
                        "track=07/12",
                        "-metadata",
                        "date=2019-05-03",
                        "-metadata",
                        "title=Song",
                        "-metadata",
                        "artist=Band",
                        "-metadata",
                        "album=Record",
                        at("song.mp3")}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0.3", "-c:a", "aac",
                        "-metadata", "track=8/10", at("tune.m4a")}));

    QList<FileItem> items;
    // flat.mp4 is left out, as it only serves as the source of turned.mp4.
    for (const char* name : {"photo.jpg", "image.png", "image.txt", "turned.mp4", "song.mp3", "tune.m4a"})
        items.append(fileItem(at(name)));
    FileItem folderItem = fileItem(folder.path());
    folderItem.isDirectory = true;
    items.append(folderItem);
    const auto read = FileMetadataReader::read(items, CancellationToken());
    // A directory gets no entry at all, not even an empty one.
    EXPECT_FALSE(read.contains(folder.path()));

    const FileMetadata photo = read.value(at("photo.jpg"));
    // The EXIF date names no time zone, so it is read as local time. The video's creation time
    // below ends in Z and is compared as UTC.
    EXPECT_EQ(photo.takenAt, QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9)));
    EXPECT_EQ(photo.camera, "Cam 5");
    EXPECT_EQ(photo.width, 64);
    EXPECT_EQ(photo.height, 48);
    EXPECT_EQ(read.value(at("image.png")).width, 10);
    EXPECT_EQ(read.value(at("image.png")).height, 20);
    EXPECT_EQ(read.value(at("image.txt")).width, std::nullopt);
    const FileMetadata video = read.value(at("turned.mp4"));
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(video.height, 64);
    EXPECT_EQ(video.takenAt, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const FileMetadata song = read.value(at("song.mp3"));
    EXPECT_EQ(song.trackNumber, 7);
    EXPECT_EQ(song.year, 2019);
    EXPECT_EQ(song.title, "Song");
    EXPECT_EQ(song.artist, "Band");
    EXPECT_EQ(song.album, "Record");
    EXPECT_EQ(read.value(at("tune.m4a")).trackNumber, 8);
    // ext4 keeps birth times.
    EXPECT_TRUE(photo.createdAt.has_value());
}

// The quick path for the usual form gives what QDateTimeParser gives, bad dates and odd forms included.
TEST(FileMetadataReaderTests, ExifDatesParseAsTheirFormat)
{
    // Besides two valid dates, with a leap day, the list has a 29 February in a common year, month
    // 13, hour 24, minute 60, zeros, blanks and wrong separators or lengths. The last text starts
    // with a digit outside ASCII and still has the usual 19 characters, so a check of length and
    // colons alone would let it through.
    for (const char* text : {"2023:07:14 18:05:09", "2024:02:29 00:00:00", "2023:02:29 10:00:00",
                             "2023:13:01 10:00:00", "2023:07:14 24:00:00", "2023:07:14 18:60:09",
                             "0000:00:00 00:00:00", "2023:07:14 18:05:09 ", "2023-07-14 18:05:09",
                             "2023:7:14 18:05:09", "", "    :  :     :  :  ", "\u0662023:07:14 18:05:09"}) {
        const QString date = QString::fromUtf8(text);
        // The expected value comes from Qt's own parser, so the two are compared without stating
        // here which texts are valid.
        const QDateTime expected = QDateTime::fromString(date, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        EXPECT_EQ(FileMetadataReader::parseExifDate(date),
                  expected.isValid() ? std::optional(expected) : std::nullopt)
            << text;
    }
    // A fixed date as well, since the loop would also pass if both parsers gave nothing for each
    // text.
    EXPECT_EQ(FileMetadataReader::parseExifDate(QStringLiteral("2023:07:14 18:05:09")),
              QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9)));
}

// The files don't exist. The function passed to read() stands in for the real reading, so only the
// scheduling is tested.
TEST(FileMetadataReaderTests, AtMostEightFilesInFlight)
{
    QList<FileItem> items;
    for (int i = 0; i < 20; ++i)
        items.append(fileItem(QStringLiteral("/nowhere/%1.jpg").arg(i)));
    std::atomic<int> inFlight{0};
    std::atomic<int> most{0};
    const auto read = FileMetadataReader::read(items, CancellationToken(), [&](const FileItem&) {
        const int now = ++inFlight;
        int seen = most.load();
        // Raises the highest count to now. When the exchange fails, seen is loaded with the
        // current value and compared again: with now 5, seen 3 and another thread having stored 6,
        // seen becomes 6 and the loop ends without lowering it.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Holds each file in flight long enough for the others to overlap; with instant reads the
        // limit might not be reached.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inFlight;
        return FileMetadata();
    });
    EXPECT_EQ(read.size(), 20);
    // Exactly eight: more would break the limit, and fewer would mean that the reads don't use it
    // fully.
    EXPECT_EQ(most.load(), 8);
}

} // namespace
} // namespace Pallesk
