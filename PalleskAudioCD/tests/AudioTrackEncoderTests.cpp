/*
 * Runs AudioTrackEncoder on generated noise and inspects the results with independent tools:
 * ffmpeg, ffprobe, metaflac and mutagen-inspect, which must be installed. The helpers make the
 * source, cover and tags and decode files back to 16-bit stereo, so lossless results can be
 * compared sample by sample. A progress callback counts the encoder's steps and, in the
 * cancellation test, stops it midway. Other tests check what remains on disk after a failure or a
 * name clash, the exact layout of WAV tracks, and the format and tag helpers.
 */
#include "AudioCDError.h"
#include "AudioTrackEncoder.h"
#include "CancellationToken.h"
#include "Error.h"
#include "FLACCoverReader.h"
#include "FileSystemProviderError.h"
#include "MP4TagWriter.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Testing::runProgram;
using Testing::TemporaryFolder;

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the program's standard output, which holds the samples when the output is given as "-".
// A failed run marks the test as failed but doesn't end it.
QByteArray ffmpeg(const QStringList& arguments)
{
    // Starts as a failure, so a run that sets no exit code isn't taken for a success.
    int exitCode = -1;
    QStringList all{QStringLiteral("-loglevel"), QStringLiteral("error")};
    const QByteArray output = runProgram(QStringLiteral("ffmpeg"), all + arguments, &exitCode);
    EXPECT_EQ(exitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString();
    return output;
}

// Five seconds of stereo noise at 44.1 kHz, 16 bits.
QString sourceWAV(const TemporaryFolder& folder, double seconds = 5)
{
    const QString path = folder.filePath(QStringLiteral("source.wav"));
    ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=d=%1:r=44100:a=0.3").arg(seconds), QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), path});
    return path;
}

// The decoded samples of a file as 16-bit stereo, for comparing lossless results with their source.
QByteArray decodedPCM(const QString& path)
{
    // Mono files are spread over two channels as well, so the result always has 4 bytes a frame,
    // whatever the file's own channel count.
    return ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                   QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-")});
}

QString probe(const QString& path)
{
    return QString::fromUtf8(runProgram(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                    QStringLiteral("-show_streams"), QStringLiteral("-show_format"), path}));
}

QByteArray coverJPEG(const TemporaryFolder& folder)
{
    const QString path = folder.filePath(QStringLiteral("cover.jpg"));
    ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=red:s=64x64"), QStringLiteral("-frames:v"), QStringLiteral("1"), path});
    return readFile(path);
}

AudioTrackTags tags(const QByteArray& cover)
{
    // The values all differ, so a tag written to the wrong field shows up, and the "ï" shows
    // whether text survives as UTF-8.
    AudioTrackTags tags;
    tags.title = QStringLiteral("Tïtle");
    tags.artist = QStringLiteral("Artist");
    tags.album = QStringLiteral("Album");
    tags.albumArtist = QStringLiteral("Album Artist");
    tags.year = QStringLiteral("1999");
    tags.trackNumber = 3;
    tags.trackCount = 12;
    tags.discNumber = 1;
    tags.discCount = 2;
    tags.coverJPEGData = cover;
    return tags;
}

QStringList hiddenFiles(const TemporaryFolder& folder)
{
    // QDir leaves out dot files unless Hidden is given. The tests use this list to find working
    // copies left behind.
    return QDir(folder.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

TEST(AudioTrackEncoderTest, EncodesAndTagsEveryFormat)
{
    TemporaryFolder folder;
    const QString source = sourceWAV(folder);
    const QByteArray cover = coverJPEG(folder);
    const QByteArray sourcePCM = decodedPCM(source);
    struct Case {
        AudioFileFormat format;
        const char* name;
        const char* codec;
        // Frames in the first of the 7 reports: 220500 frames go through buffers of 32768, and a WAV copied
        // to WAV in steps that end on the destination's buffer boundaries, so the first holds 44 header
        // bytes.
        double firstFrames;
    };
    // In the WAV row, the 44 header bytes take the room of 11 frames of 4 bytes, so the first
    // report stands at 32757 frames instead of 32768.
    for (const Case& row : {Case{AudioFileFormat::aac, "aac.m4a", "codec_name=aac", 32768},
                            Case{AudioFileFormat::appleLossless, "alac.m4a", "codec_name=alac", 32768},
                            Case{AudioFileFormat::flac, "track.flac", "codec_name=flac", 32768},
                            Case{AudioFileFormat::wav, "track.wav", "codec_name=pcm_s16le", 32768 - 11}}) {
        SCOPED_TRACE(row.name);
        const QString destination = folder.filePath(QString::fromLatin1(row.name));
        QList<double> progress;
        AudioTrackEncoder::encodeAndTag(source, destination, row.format, tags(cover),
                                        [&progress](double fraction) { progress.append(fraction); });
        // 220500 / 32768 is about 6.7, so the seventh report is for a partly filled buffer. The
        // count must hold before first() and last() are used.
        ASSERT_EQ(progress.size(), 7);
        EXPECT_DOUBLE_EQ(progress.last(), 1.0);
        EXPECT_DOUBLE_EQ(progress.first(), row.firstFrames / 220500.0);
        const QString facts = probe(destination);
        EXPECT_TRUE(facts.contains(QString::fromLatin1(row.codec))) << facts.toStdString();
        EXPECT_TRUE(facts.contains(QStringLiteral("sample_rate=44100")));
        EXPECT_TRUE(facts.contains(QStringLiteral("channels=2")));
        if (row.format == AudioFileFormat::aac) {
            // The leading line break keeps "max_bit_rate=" from matching. The searched text is 10
            // characters long, so the value starts at at + 10 and ends before the next line break.
            // ffprobe lists streams before the container, so this is the audio stream's rate.
            const auto at = facts.indexOf(QStringLiteral("\nbit_rate="));
            const int bitRate =
                facts.mid(at + 10, facts.indexOf(QLatin1Char('\n'), at + 1) - at - 10).toInt();
            // A range, because the measured rate of an AAC file needn't equal the 256 kbps it is
            // named for.
            EXPECT_GE(bitRate, 200000);
            EXPECT_LE(bitRate, 270000);
        } else {
            EXPECT_EQ(decodedPCM(destination), sourcePCM); // lossless: the very samples
        }
        if (row.format == AudioFileFormat::appleLossless || row.format == AudioFileFormat::flac) {
            EXPECT_TRUE(facts.contains(QStringLiteral("bits_per_raw_sample=16"))) << facts.toStdString();
        }
        if (row.format == AudioFileFormat::aac || row.format == AudioFileFormat::appleLossless) {
            EXPECT_TRUE(facts.contains(QStringLiteral("major_brand=M4A"))) << facts.toStdString();
            // A second reader, independent of the code that wrote the tags, shows the atoms by
            // name. Track and disc numbers are stored as pairs with their totals.
            const QString mutagen =
                QString::fromUtf8(runProgram(QStringLiteral("mutagen-inspect"), {destination}));
            for (const char* line : {"©nam=Tïtle", "©ART=Artist", "©alb=Album", "aART=Album Artist",
                                     "©day=1999", "trkn=(3, 12)", "disk=(1, 2)", "covr="}) {
                EXPECT_TRUE(mutagen.contains(QString::fromUtf8(line))) << line << "\n"
                                                                       << mutagen.toStdString();
            }
        }
        if (row.format == AudioFileFormat::flac) {
            const QString listing = QString::fromUtf8(
                runProgram(QStringLiteral("metaflac"), {QStringLiteral("--list"), destination}));
            // The index counts from 0. Without a year the track number is the fifth field, as the
            // last test shows; the year set here moves it to index 5.
            EXPECT_TRUE(listing.contains(QStringLiteral("comment[5]: TRACKNUMBER=3")));
            // The cover must come back byte for byte, not encoded again.
            EXPECT_EQ(FLACCoverReader::frontCover(destination), cover);
        }
    }
    // Checked after all four formats, so a hidden working file left by one of them fails the test.
    EXPECT_EQ(hiddenFiles(folder), QStringList());
}

TEST(AudioTrackEncoderTest, CancellationAndFailuresLeaveNothingBehind)
{
    TemporaryFolder folder;
    const QString source = sourceWAV(folder);
    for (AudioFileFormat format : allAudioFileFormats()) {
        const QString destination = folder.filePath(QStringLiteral("cancelled.") + fileExtension(format));
        CancellationToken token;
        // encodeAndTag has no token parameter; it finds the token through this scope, which ends
        // with the loop's round, so the next format starts with a fresh one.
        CurrentCancellation::Scope scope(token);
        int buffers = 0;
        EXPECT_THROW(AudioTrackEncoder::encodeAndTag(source, destination, format, tags({}),
                                                     [&](double) {
                                                         // Cancels from inside the third of seven reports,
                                                         // when part of the file has been encoded.
                                                         if (++buffers == 3)
                                                             token.cancel();
                                                     }),
                     CancellationError);
        // No fourth report: the encoder notices the cancellation before it finishes another
        // buffer.
        EXPECT_EQ(buffers, 3);
        EXPECT_FALSE(QFile::exists(destination));
    }

    const QString damaged = folder.write(QStringLiteral("damaged.wav"), "RIFF, but nothing else");
    try {
        AudioTrackEncoder::encodeAndTag(damaged, folder.filePath(QStringLiteral("out.flac")),
                                        AudioFileFormat::flac, tags({}), {});
        ADD_FAILURE() << "encoded";
    } catch (const AudioCDError& error) {
        EXPECT_EQ(error.kind(), AudioCDError::Kind::encodingFailed);
        // FFmpeg's error codes are negative, so this shows that a real code was passed on and not
        // the 0 that stands for none.
        EXPECT_LT(error.status(), 0);
        // Number and title come from the tags, which is how the error can name the track although
        // the encoder is given only paths.
        EXPECT_EQ(error.trackNumber(), 3);
        EXPECT_EQ(error.trackTitle(), QStringLiteral("Tïtle"));
        EXPECT_EQ(error.reason(), AudioCDError::Reason::damagedAudio) << error.status();
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.flac"))));

    // Tags too long for a FLAC block: the tag step fails after the encoding, and the track goes again.
    AudioTrackTags tooLong = tags({});
    // A FLAC metadata block stores its length in 24 bits, at most 16,777,215 bytes; this album
    // name alone has 17,825,792.
    tooLong.album = QString(17 * 1024 * 1024, QLatin1Char('x'));
    EXPECT_THROW(AudioTrackEncoder::encodeAndTag(source, folder.filePath(QStringLiteral("long.flac")),
                                                 AudioFileFormat::flac, tooLong, {}),
                 FileSystemProviderError);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("long.flac"))));

    // Not an m4a: the tag step fails and leaves neither a hidden copy nor a changed file.
    const QString notMP4 = folder.write(QStringLiteral("not.m4a"), "plain text");
    // Calls the tag writer directly, without an encoding before it, so the file at the path is the
    // caller's own and must keep its content.
    EXPECT_THROW(MP4TagWriter::write(notMP4, tags({})), AudioCDError);
    EXPECT_EQ(readFile(notMP4), QByteArray("plain text"));
    EXPECT_EQ(hiddenFiles(folder), QStringList());
}

TEST(AudioTrackEncoderTest, AFileMadeAtTheNameMeanwhileSurvives)
{
    TemporaryFolder folder;
    const QString source = sourceWAV(folder, 0.5);
    // The file is there before the encoding starts, so the encoder must refuse the name and must
    // not remove the file when it cleans up after the failure.
    const QString taken = folder.write(QStringLiteral("Track.m4a"), "someone else's");
    try {
        AudioTrackEncoder::encodeAndTag(source, taken, AudioFileFormat::aac, tags({}), {});
        ADD_FAILURE() << "overwrote";
    } catch (const FileSystemProviderError& error) {
        EXPECT_EQ(error.kind(), FileSystemProviderError::Kind::alreadyExists);
    }
    EXPECT_EQ(readFile(taken), QByteArray("someone else's"));
}

// A WAV track holds the source's samples as 16-bit PCM behind a 44-byte header, whether the source's samples
// are copied as they are (16-bit) or decoded (other sample formats, a data chunk cut short).
TEST(AudioTrackEncoderTest, WAVTracksFromEverySampleFormat)
{
    TemporaryFolder folder;
    struct Case {
        const char* name;
        const char* codec;
        const char* channels;
    };
    // The first two rows are 16-bit already; the 24-bit and float rows must be converted, and
    // "cut" is 16-bit but has a damaged length.
    for (const Case& row : {Case{"mono16", "pcm_s16le", "1"}, Case{"stereo16", "pcm_s16le", "2"},
                            Case{"stereo24", "pcm_s24le", "2"}, Case{"float", "pcm_f32le", "2"},
                            Case{"cut", "pcm_s16le", "2"}}) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const QString source = folder.filePath(name + QStringLiteral(".source.wav"));
        // 1.3 seconds are 57330 frames, more than one buffer of 32768 and less than two, hence the
        // two reports expected below.
        ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("anoisesrc=d=1.3:r=44100:a=0.3"), QStringLiteral("-ac"),
                QString::fromLatin1(row.channels), QStringLiteral("-c:a"), QString::fromLatin1(row.codec),
                source});
        // 1000 bytes are 250 stereo frames, so the end of the track is missing while the header
        // still states the full length.
        if (name == QLatin1String("cut")) // the data chunk claims more than the file holds
            QFile::resize(source, QFileInfo(source).size() - 1000);
        const QString destination = folder.filePath(name + QStringLiteral(".wav"));
        int buffers = 0;
        AudioTrackEncoder::encodeAndTag(source, destination, AudioFileFormat::wav, tags({}),
                                        [&buffers](double) { ++buffers; });
        const QByteArray bytes = readFile(destination);
        const QByteArray samples = decodedPCM(destination);
        // Both files are decoded the same way, so the cut source is compared by the samples it
        // really holds, not by its header.
        EXPECT_EQ(samples, decodedPCM(source));
        const int channels = QString::fromLatin1(row.channels).toInt();
        // The decoded samples count two channels, so halving and multiplying by the real count
        // gives the file's own data size. For mono, 229320 / 2 * 1 + 44 = 114704 bytes. An extra
        // chunk, such as one with tags, would break the equation.
        EXPECT_EQ(bytes.size(), 44 + samples.size() / 2 * channels);
        // The chunk's name at byte 36 and its 4-byte length at 40 put the first sample at byte 44.
        EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
        EXPECT_EQ(buffers, 2);
        EXPECT_TRUE(probe(destination).contains(QStringLiteral("codec_name=pcm_s16le")));
    }
}

TEST(AudioTrackFormatsTest, FormatsAndComments)
{
    EXPECT_EQ(allAudioFileFormats(),
              (QList<AudioFileFormat>{AudioFileFormat::aac, AudioFileFormat::appleLossless,
                                      AudioFileFormat::flac, AudioFileFormat::wav}));
    // The raw value must lead back to the same format, or a format stored as text couldn't be
    // restored.
    for (AudioFileFormat format : allAudioFileFormats())
        EXPECT_EQ(audioFileFormat(rawValue(format)), format);
    EXPECT_EQ(audioFileFormat(QStringLiteral("mp3")), std::nullopt);
    EXPECT_EQ(displayName(AudioFileFormat::aac), QStringLiteral("AAC, 256 kbps"));
    EXPECT_EQ(fileExtension(AudioFileFormat::appleLossless), QStringLiteral("m4a"));
    EXPECT_FALSE(supportsTags(AudioFileFormat::wav));

    // A missing year and an empty album are treated differently: the year's field is left out
    // altogether, while the album's stays with an empty value.
    AudioTrackTags withoutYear = tags({});
    withoutYear.year.reset();
    withoutYear.album.clear();
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("TITLE"), QStringLiteral("Tïtle")},
        {QStringLiteral("ARTIST"), QStringLiteral("Artist")},
        {QStringLiteral("ALBUM"), QString()},
        {QStringLiteral("ALBUMARTIST"), QStringLiteral("Album Artist")},
        {QStringLiteral("TRACKNUMBER"), QStringLiteral("3")},
        {QStringLiteral("TRACKTOTAL"), QStringLiteral("12")},
        {QStringLiteral("DISCNUMBER"), QStringLiteral("1")},
        {QStringLiteral("DISCTOTAL"), QStringLiteral("2")}};
    // Lists compare in order, so this fixes the sequence of the fields as well as their content.
    EXPECT_EQ(withoutYear.commentFields(), fields);
}

} // namespace
} // namespace Pallesk
