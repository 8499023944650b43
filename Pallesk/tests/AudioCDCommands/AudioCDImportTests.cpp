// The import plan and its job on real files: names, folders and tags from a release or from the CD alone,
// unique names on a second run, names that would not be valid, byte progress, and cancellation.
#include "AudioCDError.h"
#include "AudioCDFixture.h"
#include "AudioCDImport.h"
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "QtPrinters.h"
#include "SymbolIcons.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

namespace Pallesk {
namespace {

using Testing::TemporaryFolder;

// A CD of three WAV tracks of the given seconds each.
AudioCDVolume writeCD(const TemporaryFolder& folder, double seconds = 0.3)
{
    // The folder's name matters: a plan without a release uses it as the album.
    const QString root = folder.filePath(QStringLiteral("Audio CD"));
    // A CD has 75 blocks a second, so the table of contents says 10, 20 and 30 seconds whatever
    // length the files have. The third file has a number but no title, for the case where a name
    // must be made up.
    EXPECT_TRUE(Testing::writeAudioCDFolder(
        root, Testing::tableOfContents({75 * 10, 75 * 20, 75 * 30}),
        {QStringLiteral("1 Audio Track.wav"), QStringLiteral("2 Audio Track.wav"), QStringLiteral("3.wav")},
        seconds));
    auto volume = AudioCDVolume::make(root);
    EXPECT_TRUE(volume);
    // ASSERT macros cannot be used in a function that returns a value, so a failed check goes on
    // to here and yields an empty volume instead of reading an empty optional.
    return volume.value_or(AudioCDVolume{});
}

// Slashes and colons stand in the artist, the album and a track title, so that tests can tell file
// names, where they are replaced, from tags, where they stay. Track 2 has an artist of its own.
AudioCDRelease acdcRelease()
{
    AudioCDRelease release;
    release.title = QStringLiteral("Live: At Home");
    release.artist = QStringLiteral("AC/DC");
    release.year = QStringLiteral("1992");
    release.id = QStringLiteral("11111111-aaaa-4aaa-8aaa-aaaaaaaaaaaa");
    release.discNumber = 1;
    release.discCount = 2;
    release.tracks = {{1, QStringLiteral("Intro"), QStringLiteral("AC/DC"), 10},
                      {2, QStringLiteral("Thunder"), QStringLiteral("Guest"), 20},
                      {3, QStringLiteral("AC/DC: Live"), QStringLiteral("AC/DC"), 30}};
    return release;
}

// Every file under folder, relative to it, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are included, so a leftover temporary file would show up in the comparisons
    // too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

TEST(AudioCDImportTest, SafeFileNames)
{
    // Cut to 255 bytes this leaves 127 characters, 254 bytes, because a 128th would make 256.
    const QString longTitle = QString(150, QChar(u'\u00e9')); // 300 bytes in UTF-8
    struct Case {
        QString text;
        int maxBytes;
        QString expected;
    };
    // Leading blanks and dots go, a trailing blank goes, but a trailing dot stays. A name with
    // nothing left becomes "Untitled", and a null character is dropped, not replaced. In the last
    // row 63 + 4 + 4 = 71 bytes exceed 70, so the second symbol goes as a whole and 67 remain.
    const Case cases[] = {
        {QStringLiteral("AC/DC: Live"), 255, QStringLiteral("AC-DC- Live")},
        {QStringLiteral(" \t..hidden. "), 255, QStringLiteral("hidden.")},
        {QStringLiteral("..."), 255, QStringLiteral("Untitled")},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), 255, QStringLiteral("ab")},
        {QStringLiteral("Ünïcødé 日本"), 255, QStringLiteral("Ünïcødé 日本")},
        {longTitle, 255, QString(127, QChar(u'\u00e9'))},
        // A character outside the BMP is never split.
        {QString(63, u'x') + QStringLiteral("\U0001F3B5\U0001F3B5"), 70,
         QString(63, u'x') + QStringLiteral("\U0001F3B5")},
    };
    for (const Case& c : cases) {
        const QString safe = AudioCDImport::safeFileName(c.text, c.maxBytes);
        EXPECT_EQ(safe, c.expected) << c.text.toStdString();
        // The limit counts UTF-8 bytes, not characters, hence the conversion.
        EXPECT_LE(safe.toUtf8().size(), c.maxBytes);
    }
}

TEST(AudioCDImportTest, PlanWithoutAndWithARelease)
{
    TemporaryFolder folder;
    // No track numbers means the whole CD. The destination is used for its text; this test writes
    // nothing there.
    AudioCDImport import{writeCD(folder), {}, AudioFileFormat::aac, QStringLiteral("/music/Imports"), true,
                         std::nullopt};
    EXPECT_EQ(import.trackFolderPath(), QStringLiteral("/music/Imports/Unknown Artist/Audio CD"));
    auto planned = import.plannedTracks();
    ASSERT_EQ(planned.size(), 3);
    EXPECT_EQ(planned[0].fileName, QStringLiteral("01 Audio Track.m4a"));
    // The number is padded to two digits in front, while the made-up title "Track 3" keeps it
    // plain.
    EXPECT_EQ(planned[2].fileName, QStringLiteral("03 Track 3.m4a"));
    // Without a release the CD counts as disc 1 of 1, the track total comes from the CD, and year
    // and cover stay unset.
    const AudioTrackTags expectedTags{QStringLiteral("Audio Track"),
                                      QStringLiteral("Unknown Artist"),
                                      QStringLiteral("Audio CD"),
                                      QStringLiteral("Unknown Artist"),
                                      std::nullopt,
                                      1,
                                      3,
                                      1,
                                      1,
                                      std::nullopt};
    EXPECT_EQ(planned[0].tags, expectedTags);
    EXPECT_EQ(planned[0].sizeInBytes, QFileInfo(planned[0].sourcePath).size());
    EXPECT_EQ(import.subject(), QStringLiteral("Audio CD"));

    import.info = {acdcRelease(), QByteArray("cover")};
    import.format = AudioFileFormat::flac;
    import.trackNumbers = QSet<int>{3};
    // The same object is asked again after its fields changed, so the folder and the plan must be
    // worked out anew on each call. Slash and colon both turn into hyphens.
    EXPECT_EQ(import.trackFolderPath(), QStringLiteral("/music/Imports/AC-DC/Live- At Home"));
    planned = import.plannedTracks();
    ASSERT_EQ(planned.size(), 1);
    // The number is the track's place on the CD, not its place in the plan, which has one entry
    // here.
    EXPECT_EQ(planned[0].fileName, QStringLiteral("03 AC-DC- Live.flac"));
    EXPECT_EQ(planned[0].tags.discCount, 2);
    EXPECT_EQ(planned[0].tags.coverJPEGData, QByteArray("cover"));
    // A single track gives its own title as the subject, unchanged, since this text is for display
    // and not for the disk.
    EXPECT_EQ(import.subject(), QStringLiteral("AC/DC: Live"));

    const CustomTransfer job = import.customTransfer();
    EXPECT_EQ(job.runningVerb, QStringLiteral("Importing"));
    EXPECT_EQ(job.finishedVerb, QStringLiteral("Imported"));
    EXPECT_EQ(job.subject, QStringLiteral("\u201cAC/DC: Live\u201d"));
    // The folder named is the chosen one, not the artist and album folders below it.
    EXPECT_EQ(job.destinationName, QStringLiteral("Imports"));
    EXPECT_EQ(job.destinationFolderPath, QStringLiteral("/music/Imports"));
    EXPECT_TRUE(SymbolIcons::hasSymbol(job.symbolName));

    // A 300-byte title still gives a name the file system takes, with room for " 2".
    import.info.release->tracks[2].title = QString(300, u'x');
    const QString longName = import.plannedTracks()[0].fileName;
    // The two bytes added are those of " 2", which a second import would put before the extension.
    EXPECT_LE(longName.toUtf8().size() + 2, 255);
    EXPECT_TRUE(longName.startsWith(QStringLiteral("03 xxx")));
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".flac")));

    import.trackNumbers = QSet<int>{};
    // An empty set differs from no set: it picks no tracks, where std::nullopt picks the whole CD.
    EXPECT_TRUE(import.plannedTracks().isEmpty());
}

TEST(AudioCDImportTest, ImportsIntoArtistAndAlbumFoldersTwiceWithoutReplacing)
{
    TemporaryFolder folder;
    const AudioCDVolume cd = writeCD(folder);
    const QString destination = folder.filePath(QStringLiteral("Music"));

    AudioCDImport plain{cd, {}, AudioFileFormat::aac, destination, true, QSet<int>{1}};
    QList<TransferProgress> reports;
    // Runs on this thread and returns when the work is over, so the reports are complete
    // afterwards.
    AudioCDImport::importTracks(plain.plannedTracks(), plain.trackFolderPath(), plain.format,
                                [&](const TransferProgress& progress) { reports.append(progress); });
    EXPECT_EQ(filesUnder(destination),
              QStringList{QStringLiteral("Unknown Artist/Audio CD/01 Audio Track.m4a")});
    // Stops the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(reports.isEmpty());
    // Progress counts bytes of the source files, not of the encoded ones, so the total is known
    // before encoding.
    EXPECT_EQ(reports.last().completedBytes, cd.tracks[0].sizeInBytes);
    EXPECT_EQ(reports.last().totalBytes, cd.tracks[0].sizeInBytes);
    EXPECT_EQ(reports.last().completedItems, 1);

    AudioCDImport tagged{
        cd, {acdcRelease(), std::nullopt}, AudioFileFormat::flac, destination, true, QSet<int>{2, 3}};
    for (int run = 0; run < 2; ++run) {
        // The second run counts from zero again; older reports would break the comparison below.
        reports.clear();
        AudioCDImport::importTracks(tagged.plannedTracks(), tagged.trackFolderPath(), tagged.format,
                                    [&](const TransferProgress& progress) { reports.append(progress); });
        qint64 previous = 0;
        for (const auto& report : reports) {
            EXPECT_GE(report.completedBytes, previous);
            previous = report.completedBytes;
        }
        // Indexes 1 and 2 are tracks 2 and 3, the ones picked.
        EXPECT_EQ(reports.last().completedBytes, cd.tracks[1].sizeInBytes + cd.tracks[2].sizeInBytes);
    }
    const QString album = QStringLiteral("AC-DC/Live- At Home/");
    // The numbered copies come first because a space sorts before a dot. The full list also shows
    // that neither run left other files behind.
    EXPECT_EQ(
        filesUnder(destination),
        (QStringList{album + QStringLiteral("02 Thunder 2.flac"), album + QStringLiteral("02 Thunder.flac"),
                     album + QStringLiteral("03 AC-DC- Live 2.flac"),
                     album + QStringLiteral("03 AC-DC- Live.flac"),
                     QStringLiteral("Unknown Artist/Audio CD/01 Audio Track.m4a")}));
    // Another program reads the tags, so the check does not rest on the code that wrote them.
    const QString tags = QString::fromUtf8(
        Testing::runProgram(QStringLiteral("mutagen-inspect"),
                            {destination + u'/' + album + QStringLiteral("03 AC-DC- Live.flac")}));
    // The tags keep the slash and colon that the file name lost. TRACKTOTAL is 3 although two
    // tracks were imported, as it describes the CD. Case is ignored because field names in FLAC
    // comments have no fixed case.
    for (const char* line : {"TITLE=AC/DC: Live", "ARTIST=AC/DC", "ALBUM=Live: At Home", "ALBUMARTIST=AC/DC",
                             "DATE=1992", "TRACKNUMBER=3", "TRACKTOTAL=3", "DISCNUMBER=1", "DISCTOTAL=2"})
        EXPECT_TRUE(tags.contains(QString::fromUtf8(line), Qt::CaseInsensitive)) << line << "\n"
                                                                                 << tags.toStdString();
}

TEST(AudioCDImportTest, FailuresEndTheJobWithTheirError)
{
    TemporaryFolder folder;
    AudioCDVolume cd = writeCD(folder);
    // A plain file where the destination should be: no artist folder can be made below it.
    folder.write(QStringLiteral("file"), "x");
    AudioCDImport import{cd,   {},          AudioFileFormat::wav, folder.filePath(QStringLiteral("file")),
                         true, std::nullopt};
    int reports = 0;
    EXPECT_THROW(AudioCDImport::importTracks(import.plannedTracks(), import.trackFolderPath(), import.format,
                                             [&](const TransferProgress&) { ++reports; }),
                 FileSystemProviderError);
    // The folder has to be made before the first report, or this count would not be zero.
    EXPECT_EQ(reports, 0) << "nothing is encoded when the folder cannot be made";

    // A track that does not decode ends the job; the one before stays, the one after is not tried.
    QFile::resize(cd.tracks[1].path, 0);
    // Track 2 is now empty on disk, while the volume read earlier still lists it; the plan
    // therefore includes it, and the failure comes from decoding.
    const QString destination = folder.filePath(QStringLiteral("Out"));
    import.destinationFolderPath = destination;
    import.usesArtistAndAlbumFolders = false;
    // Caught by hand because the kind and both texts are checked, which EXPECT_THROW alone does
    // not offer.
    try {
        AudioCDImport::importTracks(import.plannedTracks(), destination, import.format,
                                    [](const TransferProgress&) {});
        ADD_FAILURE() << "the job went on";
    } catch (const AudioCDError& error) {
        EXPECT_EQ(error.kind(), AudioCDError::Kind::encodingFailed);
        EXPECT_EQ(
            error.description(),
            QStringLiteral("Track 2 “Audio Track” couldn’t be converted because its audio data is damaged."));
        // Just the start is compared, up to the minus sign of FFmpeg's negative error codes; the
        // code itself is left open.
        EXPECT_TRUE(error.details().value_or(QString()).startsWith(QStringLiteral("FFmpeg error -")));
    }
    // Nothing remains of track 2, not even a partial file, and track 3 was not begun.
    EXPECT_EQ(filesUnder(destination), QStringList{QStringLiteral("01 Audio Track.wav")});
}

TEST(AudioCDImportTest, ATitleOf300BytesGivesAFileTheDiskTakes)
{
    TemporaryFolder folder;
    // Both parts of the path are too long: the track title has 300 bytes and the album 150
    // characters of two bytes each, so the folder name has to be cut as well as the file name.
    AudioCDRelease release = acdcRelease();
    release.tracks[0].title = QString(300, u'x');
    release.title = QString(150, QChar(u'\u00e9'));
    AudioCDImport import{writeCD(folder),
                         {release, std::nullopt},
                         AudioFileFormat::wav,
                         folder.filePath(QStringLiteral("Out")),
                         true,
                         QSet<int>{1}};
    // The second run finds the first file in place, so its name must fit with " 2" added.
    for (int run = 0; run < 2; ++run)
        AudioCDImport::importTracks(import.plannedTracks(), import.trackFolderPath(), import.format,
                                    [](const TransferProgress&) {});
    const QStringList files = filesUnder(import.destinationFolderPath);
    ASSERT_EQ(files.size(), 2);
    // The second run's file sorts first, a space being lower than a dot.
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(" 2.wav"))) << files[0].toStdString();
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("AC-DC/\u00e9\u00e9")));
}

TEST(AudioCDImportTest, CancelMidTrackKeepsTheFinishedTracks)
{
    TemporaryFolder folder;
    // Three seconds a track: several encoder buffers each.
    const AudioCDVolume cd = writeCD(folder, 3);
    const QString destination = folder.filePath(QStringLiteral("Out"));
    AudioCDImport import{cd, {}, AudioFileFormat::flac, destination, false, std::nullopt};
    // Made before the thread starts, as the callback needs the first track's size to know where it
    // is.
    const auto planned = import.plannedTracks();
    CancellationToken token;
    // An exception that left the thread's function would end the process, so it is carried over
    // and thrown again after the join.
    std::exception_ptr failure;
    std::thread job([&] {
        // importTracks takes no token; it finds this one through the scope, which must therefore
        // surround the call.
        const CurrentCancellation::Scope scope(token);
        try {
            AudioCDImport::importTracks(
                planned, destination, import.format, [&](const TransferProgress& progress) {
                    // Inside the second track.
                    if (progress.completedItems == 1 && progress.completedBytes > planned[0].sizeInBytes)
                        token.cancel();
                });
        } catch (...) {
            failure = std::current_exception();
        }
    });
    job.join();
    // Rethrowing an empty exception pointer is undefined, so a job that ran to its end has to stop
    // the test here.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), CancellationError);
    // The cancelled track leaves no partial file, and the finished one is kept.
    EXPECT_EQ(filesUnder(destination), QStringList{QStringLiteral("01 Audio Track.flac")});
}

} // namespace
} // namespace Pallesk
