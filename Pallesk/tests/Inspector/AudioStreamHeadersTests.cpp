#include "AudioStreamHeaders.h"
#include "MediaAssetReader.h"
#include "MediaInfo.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace Pallesk {
namespace {

using namespace Testing;

// Counts what is read through it.
class CountingFile : public QFile {
public:
    explicit CountingFile(const QString& path) : QFile(path)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = QFile::readData(data, maxSize);
        if (got > 0)
            bytesRead += got;
        return got;
    }
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An APEv2 tag with a header, a footer and one binary item of `length` bytes (a cover picture, say).
QByteArray apeTag(qsizetype length)
{
    QByteArray item = littleEndian32(quint32(length)) + littleEndian32(2u << 1) + "Cover Art (Front)" +
                      QByteArray(1, '\0') + QByteArray(length, '\x55');
    const auto frame = [&](bool isHeader) {
        const quint32 flags = 0x80000000u | (isHeader ? 0x20000000u : 0);
        return QByteArray("APETAGEX") + littleEndian32(2000) + littleEndian32(quint32(item.size() + 32)) +
               littleEndian32(1) + littleEndian32(flags) + QByteArray(8, '\0');
    };
    return frame(true) + item + frame(false);
}

QByteArray id3v1Tag()
{
    QByteArray tag = "TAG" + QByteArray("Appended title").leftJustified(30, '\0');
    return tag.leftJustified(128, '\0');
}

// An ID3v2.3 tag holding `padding` bytes of padding.
QByteArray id3v2Tag(int padding)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((padding >> shift) & 0x7F));
    return tag + QByteArray(padding, '\0');
}

// The file's RIFF chunks with one more chunk after the data, the RIFF size counting it.
QByteArray withChunkAfterData(QByteArray wave)
{
    wave += QByteArray("LIST") + littleEndian32(1000) + QByteArray(1000, 'x');
    qToLittleEndian(quint32(wave.size() - 8), wave.data() + 4);
    return wave;
}

class AudioFileTests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder;
        // Sine tones compress to almost nothing; noise gives the bit rates of music.
        const QString commands =
            QStringLiteral(
                "cd '%1' && F='ffmpeg -v error -y' && S='-f lavfi -i sine=frequency=440' && "
                "N='-f lavfi -i anoisesrc=amplitude=0.3:seed=7' && "
                "$F -f lavfi -i testsrc2=size=320x320 -frames:v 1 cover.png && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a libmp3lame -b:a 128k cbr.mp3 && "
                "$F $S:sample_rate=44100 -t 3 -ac 1 -c:a libmp3lame -q:a 4 vbr-mono.mp3 && "
                "$F $N:sample_rate=48000 -t 3 -ac 2 -c:a libmp3lame -q:a 2 -write_xing 0 vbr-no-tag.mp3 && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a libmp3lame -b:a 128k -write_xing 0 cbr-no-tag.mp3 "
                "&& "
                "$F $S:sample_rate=22050 -t 3 -ac 1 -c:a libmp3lame -b:a 32k -write_xing 0 mpeg2.mp3 && "
                "$F -i cbr.mp3 -i cover.png -map 0 -map 1 -c copy -id3v2_version 3 -write_id3v1 1 "
                "-metadata title=Tagged tagged.mp3 && "
                "$F $S:sample_rate=48000 -t 3 -ac 2 -c:a mp2 -b:a 192k layer2.mp2 && "
                "$F $N:sample_rate=44100 -t 3 -ac 2 -c:a flac stereo.flac && "
                "$F $S:sample_rate=22050 -t 3 -ac 1 -c:a flac mono.flac && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a flac -f flac - | cat > piped.flac && "
                "$F $N:sample_rate=96000 -t 2 -ac 2 -c:a pcm_s24le noise.wav && "
                "flac -s --no-padding --no-seektable -o plain.flac noise.wav && "
                "flac -s --padding=65536 --picture=cover.png -T ARTIST=Someone -o tagged.flac noise.wav && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a libvorbis vorbis.ogg && "
                "$F $S:sample_rate=22050 -t 3 -ac 1 -c:a libvorbis -q:a 2 vorbis-mono.ogg && "
                "$F $S:sample_rate=48000 -t 3 -ac 2 -c:a libopus opus.opus && "
                "$F $S:sample_rate=16000 -t 3 -ac 1 -c:a libopus -b:a 24k opus-mono.opus && "
                "$F -i opus.opus -c copy -metadata comment=\"$(head -c 100000 /dev/zero | tr '\\0' c)\" "
                "opus-long-comment.opus && "
                "$F $N:sample_rate=44100 -t 3 -ac 2 -c:a flac -f ogg flac.oga && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16le s16.wav && "
                "$F $S:sample_rate=8000 -t 3 -ac 1 -c:a pcm_u8 u8.wav && "
                "$F $S:sample_rate=48000 -t 3 -ac 2 -c:a pcm_f32le f32.wav && "
                "$F $S:sample_rate=48000 -t 3 -ac 6 -c:a pcm_s24le six.wav && "
                "$F $S:sample_rate=22050 -t 3 -ac 1 -c:a adpcm_ima_wav ima.wav && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16le -rf64 always rf64.wav && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16le -metadata title=Tagged list.wav && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16le -f wav - | cat > piped.wav && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16be s16.aiff && "
                "$F $S:sample_rate=48000 -t 3 -ac 1 -c:a pcm_s24be s24.aiff && "
                "$F $S:sample_rate=44100 -t 3 -ac 2 -c:a pcm_s16le -f aiff sowt.aifc")
                .arg(folder->path());
        ASSERT_EQ(runShell(commands), 0);
        // Tags and chunks that no encoder here writes, added around the audio.
        const QByteArray cbr = bytesOf(folder->filePath(QStringLiteral("cbr-no-tag.mp3")));
        folder->write(QStringLiteral("ape-and-id3v1.mp3"), cbr + apeTag(64 * 1024) + id3v1Tag());
        folder->write(QStringLiteral("id3v2-and-ape.mp3"), id3v2Tag(4096) + cbr + apeTag(100));
        // Bytes before the first frame that hold a lone frame header (FF FB 90 64), as a damaged start may.
        folder->write(QStringLiteral("junk-first.mp3"),
                      id3v2Tag(700) + QByteArray::fromHex("fffb9064") + QByteArray(900, '\x11') +
                          bytesOf(folder->filePath(QStringLiteral("cbr.mp3"))));
        folder->write(QStringLiteral("id3v2.flac"),
                      id3v2Tag(4096) + bytesOf(folder->filePath(QStringLiteral("stereo.flac"))));
        const QByteArray wave = bytesOf(folder->filePath(QStringLiteral("s16.wav")));
        folder->write(QStringLiteral("chunk-after-data.wav"), withChunkAfterData(wave));
        folder->write(QStringLiteral("cut.wav"), wave.left(wave.size() / 2));
    }
    static void TearDownTestSuite() { delete folder; }

    static QJsonObject probe(const QString& name)
    {
        return QJsonDocument::fromJson(
                   runProgram(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                               QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"),
                               folder->filePath(name)}))
            .object();
    }
    // The bytes of the audio stream's packets alone, as ffmpeg's demuxer hands them out.
    static qint64 packetBytes(const QString& name)
    {
        return runProgram(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                           folder->filePath(name), QStringLiteral("-map"), QStringLiteral("0:a:0"),
                           QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                           QStringLiteral("data"), QStringLiteral("-")})
            .size();
    }
    static std::optional<MediaInfo> load(const char* name)
    {
        return MediaInfo::load(folder->filePath(QString::fromLatin1(name)));
    }

    static inline TemporaryFolder* folder = nullptr;
};

TEST_F(AudioFileTests, AgreesWithFFprobe)
{
    // How the bit rate is checked: equal to ffprobe's stream bit rate, or, where ffprobe gives none, near
    // that of the stream's packets (Ogg's page headers add about 1 % to them).
    enum class Rate { stream, packets };
    struct Case {
        const char* file;
        const char* codec;
        Rate rate = Rate::stream;
        double rateTolerance = 0;
        double durationTolerance = 0.001;
    };
    const QList<Case> cases{
        {"cbr.mp3", "MP3"},
        {"vbr-mono.mp3", "MP3"},
        // ffprobe estimates the length of an MP3 without a frame count from its first frames' rate; the
        // reader walks all of a file this short.
        {"vbr-no-tag.mp3", "MP3", Rate::stream, 0.02, 0.06},
        {"cbr-no-tag.mp3", "MP3"},
        {"mpeg2.mp3", "MP3"},
        {"tagged.mp3", "MP3"},
        {"layer2.mp2", "mp2"},
        {"stereo.flac", "FLAC", Rate::packets},
        {"mono.flac", "FLAC", Rate::packets},
        {"plain.flac", "FLAC", Rate::packets},
        {"tagged.flac", "FLAC", Rate::packets},
        {"vorbis.ogg", "Vorbis"},
        {"vorbis-mono.ogg", "Vorbis"},
        // ffprobe counts Opus's pre-skip (312 samples at 48 kHz here) into the length; the reader does not.
        {"opus.opus", "Opus", Rate::packets, 0.03, 0.007},
        {"opus-mono.opus", "Opus", Rate::packets, 0.03, 0.007},
        {"opus-long-comment.opus", "Opus", Rate::packets, 0.03, 0.007},
        {"flac.oga", "FLAC", Rate::packets, 0.03},
        {"s16.wav", "PCM"},
        {"u8.wav", "PCM"},
        {"f32.wav", "PCM"},
        {"six.wav", "PCM"},
        {"ima.wav", "adpcm_ima_wav"},
        {"rf64.wav", "PCM"},
        {"list.wav", "PCM"},
        {"piped.wav", "PCM"},
        {"cut.wav", "PCM"},
        {"s16.aiff", "PCM"},
        {"s24.aiff", "PCM"},
        {"sowt.aifc", "PCM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto info = load(c.file);
        ASSERT_TRUE(info);
        const QJsonObject probed = probe(QString::fromLatin1(c.file));
        QJsonObject stream;
        for (const auto& value : probed[u"streams"].toArray()) {
            if (value[u"codec_type"].toString() == u"audio")
                stream = value.toObject();
        }
        const double duration = probed[u"format"][u"duration"].toString().toDouble();
        ASSERT_GT(duration, 0);
        EXPECT_NEAR(info->durationInSeconds, duration, c.durationTolerance);
        ASSERT_TRUE(info->videoTracks.isEmpty());
        ASSERT_EQ(info->audioTracks.size(), 1);
        const auto& track = info->audioTracks[0];
        EXPECT_EQ(track.codec, QString::fromLatin1(c.codec));
        EXPECT_EQ(track.channelCount, stream[u"channels"].toInt());
        EXPECT_EQ(track.sampleRate, stream[u"sample_rate"].toString().toDouble());
        ASSERT_TRUE(track.bitsPerSecond);
        const double expected = c.rate == Rate::stream
                                    ? stream[u"bit_rate"].toString().toDouble()
                                    : double(packetBytes(QString::fromLatin1(c.file))) * 8 / duration;
        ASSERT_GT(expected, 0);
        EXPECT_NEAR(*track.bitsPerSecond / expected, 1.0, std::max(c.rateTolerance, 1e-6));
    }
}

TEST_F(AudioFileTests, TagsAroundTheAudioChangeNoFacts)
{
    struct Case {
        const char* file;
        const char* sameAudioAs;
    };
    const QList<Case> cases{
        {"ape-and-id3v1.mp3", "cbr-no-tag.mp3"}, {"id3v2-and-ape.mp3", "cbr-no-tag.mp3"},
        {"junk-first.mp3", "cbr.mp3"},           {"tagged.mp3", "cbr.mp3"},
        {"tagged.flac", "plain.flac"},           {"id3v2.flac", "stereo.flac"},
        {"chunk-after-data.wav", "s16.wav"},     {"list.wav", "s16.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto tagged = load(c.file);
        const auto plain = load(c.sameAudioAs);
        ASSERT_TRUE(tagged && plain);
        EXPECT_NEAR(tagged->durationInSeconds, plain->durationInSeconds, 1e-9);
        ASSERT_EQ(tagged->audioTracks.size(), 1);
        const auto& track = tagged->audioTracks[0];
        const auto& plainTrack = plain->audioTracks[0];
        EXPECT_EQ(track.channelCount, plainTrack.channelCount);
        EXPECT_EQ(track.sampleRate, plainTrack.sampleRate);
        ASSERT_TRUE(track.bitsPerSecond && plainTrack.bitsPerSecond);
        EXPECT_NEAR(*track.bitsPerSecond, *plainTrack.bitsPerSecond, 1e-6);
    }
    // Opus's comment pages are no audio either (its rate counts the audio pages' own headers, so it
    // differs by a few of those).
    const auto commented = load("opus-long-comment.opus");
    const auto opus = load("opus.opus");
    ASSERT_TRUE(commented && opus);
    EXPECT_NEAR(*commented->audioTracks[0].bitsPerSecond / *opus->audioTracks[0].bitsPerSecond, 1.0, 0.005);
}

TEST_F(AudioFileTests, AStreamThatDoesNotSayItsLengthHasNone)
{
    // ffmpeg writes a FLAC to a pipe without the sample count, and ffprobe gives it no length either.
    const auto info = load("piped.flac");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationInSeconds, 0);
    ASSERT_EQ(info->audioTracks.size(), 1);
    EXPECT_EQ(info->audioTracks[0].channelCount, 2);
    EXPECT_EQ(info->audioTracks[0].sampleRate, 44100.0);
    EXPECT_FALSE(info->audioTracks[0].bitsPerSecond);
}

TEST_F(AudioFileTests, ALongFileIsReadThroughItsHeadersOnly)
{
    // About ten minutes of each format; what is read is the demuxer's probe, the headers and, for Ogg, the
    // last page.
    const QString commands =
        QStringLiteral(
            "cd '%1' && F='ffmpeg -v error -y' && S='-f lavfi -i anoisesrc=amplitude=0.3:sample_rate=8000' "
            "&& "
            "$F $S -t 600 -ac 1 -c:a libmp3lame -b:a 32k long.mp3 && "
            "$F $S -t 600 -ac 1 -c:a libmp3lame -b:a 32k -write_xing 0 long-no-tag.mp3 && "
            "$F $S -t 600 -ac 1 -c:a flac long.flac && $F $S -t 600 -ac 1 -c:a libvorbis long.ogg && "
            "$F $S -t 600 -ac 1 -c:a libopus long.opus && $F $S -t 600 -ac 1 -c:a pcm_s16le long.wav && "
            "$F $S -t 600 -ac 1 -c:a pcm_s16be long.aiff")
            .arg(folder->path());
    ASSERT_EQ(runShell(commands), 0);
    for (const char* name :
         {"long.mp3", "long-no-tag.mp3", "long.flac", "long.ogg", "long.opus", "long.wav", "long.aiff"}) {
        SCOPED_TRACE(name);
        const QString path = folder->filePath(QString::fromLatin1(name));
        CountingFile file(path);
        ASSERT_GT(file.size(), 1'000'000);
        const auto asset = MediaAssetReader::read(file, path);
        ASSERT_TRUE(asset);
        EXPECT_LT(file.bytesRead, 300 * 1024);
        // At 8 kHz the encoder's delay adds a few tenths of a second to an MP3.
        EXPECT_NEAR(asset->durationInSeconds, 600, 0.5);
    }
}

// MARK: Damaged headers, in memory

AudioStreamFacts factsOf(const QByteArray& bytes, AudioStreamHeaders::Format format)
{
    QByteArray data = bytes;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    return AudioStreamHeaders::read(device, format);
}

TEST_F(AudioFileTests, CutAndDamagedHeadersGiveWhatTheyStillHold)
{
    using Format = AudioStreamHeaders::Format;
    const QByteArray flac = bytesOf(folder->filePath(QStringLiteral("stereo.flac")));
    const QByteArray ogg = bytesOf(folder->filePath(QStringLiteral("vorbis.ogg")));
    const QByteArray wave = bytesOf(folder->filePath(QStringLiteral("s16.wav")));
    const QByteArray aiff = bytesOf(folder->filePath(QStringLiteral("s16.aiff")));
    const QByteArray mp3 = bytesOf(folder->filePath(QStringLiteral("cbr.mp3")));
    // Noise differs from run to run; a sine tone does not.
    const QByteArray sine = bytesOf(folder->filePath(QStringLiteral("mono.flac")));

    QByteArray zeroRate = flac;
    zeroRate[18] = zeroRate[19] = '\0';
    zeroRate[20] = char(zeroRate[20] & 0x0F);
    QByteArray hugeChunk = wave;
    qToLittleEndian(0xFFFFFFF0u, hugeChunk.data() + 16);
    // The Ogg stream's last page belongs to another logical stream: the one before it is the last of ours.
    QByteArray otherStreamLast = ogg;
    const qsizetype lastPage = ogg.lastIndexOf("OggS");
    otherStreamLast.append(ogg.mid(lastPage));
    qToLittleEndian(0x12345678u,
                    otherStreamLast.data() + otherStreamLast.size() - (ogg.size() - lastPage) + 14);
    const QByteArray trailingJunk = ogg + QByteArray(200'000, '\x42');
    // An APEv2 footer that claims more than the file holds is no tag, and the audio stays.
    QByteArray lyingFooter = apeTag(10).right(32);
    qToLittleEndian(100'000'000u, lyingFooter.data() + 12);
    const QByteArray lyingApe = bytesOf(folder->filePath(QStringLiteral("cbr-no-tag.mp3"))) + lyingFooter;

    struct Case {
        const char* name;
        QByteArray bytes;
        Format format;
        std::optional<double> duration;
        bool hasRate;
    };
    const QList<Case> cases{
        {"empty", {}, Format::flac, std::nullopt, false},
        {"FLAC cut inside STREAMINFO", flac.left(20), Format::flac, std::nullopt, false},
        {"FLAC cut after STREAMINFO", flac.left(42), Format::flac, 3.0, true},
        {"FLAC with a sample rate of 0", zeroRate, Format::flac, std::nullopt, false},
        {"Ogg cut in its first page", ogg.left(40), Format::ogg, std::nullopt, false},
        {"Ogg whose last page is another stream's", otherStreamLast, Format::ogg, 3.0, true},
        {"Ogg followed by 200 KB of junk", trailingJunk, Format::ogg, 3.0, true},
        {"WAV cut in its format chunk", wave.left(30), Format::wave, std::nullopt, false},
        {"WAV without data", wave.left(44), Format::wave, std::nullopt, true},
        {"WAV whose format chunk claims 4 GiB", hugeChunk, Format::wave, std::nullopt, true},
        {"AIFF cut in its COMM chunk", aiff.left(30), Format::aiff, std::nullopt, false},
        {"MP3 cut inside its first frame", mp3.left(mp3.indexOf("Info") + 100), Format::mpegAudio,
         std::nullopt, false},
        // The Info tag's frame count stands for the whole stream, as it does for ffprobe.
        {"MP3 cut after its first frames", mp3.left(mp3.indexOf("Info") + 2000), Format::mpegAudio, 3.030204,
         true},
        {"MP3 with a lying APEv2 footer", lyingApe, Format::mpegAudio, 3.03, true},
        {"MP3 as FLAC", mp3, Format::flac, std::nullopt, false},
        {"FLAC as MP3", sine.left(4096), Format::mpegAudio, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioStreamFacts facts = factsOf(c.bytes, c.format);
        if (c.duration) {
            ASSERT_TRUE(facts.durationInSeconds);
            EXPECT_NEAR(*facts.durationInSeconds, *c.duration, 0.005);
        } else {
            EXPECT_FALSE(facts.durationInSeconds);
        }
        EXPECT_EQ(facts.sampleRate.has_value(), c.hasRate);
    }
    // An Ogg stream cut short lasts as long as its last whole page says.
    const AudioStreamFacts cut = factsOf(ogg.left(ogg.size() * 2 / 3), Format::ogg);
    ASSERT_TRUE(cut.durationInSeconds);
    EXPECT_GT(*cut.durationInSeconds, 0);
    EXPECT_LT(*cut.durationInSeconds, 3.0);
}

} // namespace
} // namespace Pallesk
