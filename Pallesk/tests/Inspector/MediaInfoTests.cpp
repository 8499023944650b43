/*
 * Checks how media facts are derived, first from hand-built structs and then from real files. The
 * first half feeds MediaAsset and MatroskaFile values to the MediaInfo conversions and compares
 * the results, with no disk access. The second half has ffmpeg write small files into one shared
 * folder, loads them by path and compares the facts with what ffprobe reports or with fixed
 * values. Damaged copies, a large file and a cancelled read then cover what happens when a file is
 * cut short, how little of it is read and when reading stops. These later tests need ffmpeg with
 * libx264, libx265 and libopus, and ffprobe.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "MatroskaFile.h"
#include "MediaAssetReader.h"
#include "MediaInfo.h"
#include "QtPrinters.h"
#include "TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Pallesk {
namespace {

using namespace Testing;

// MARK: The rules over asset properties

MediaAsset::Track videoAsset(const QString& code, std::optional<QString> transfer = std::nullopt)
{
    // A plain landscape track at 25 frames and 8 Mbit/s. Tests change one property at a time, so a
    // differing result comes from that property.
    MediaAsset::Track track;
    track.naturalSize = QSizeF(1920, 1080);
    track.nominalFrameRate = 25;
    track.estimatedDataRate = 8e6;
    track.formatDescriptions = {MediaAsset::FormatDescription{code, transfer}};
    return track;
}

// Pins the order of the rules: a Dolby Vision code decides the range before the transfer function
// is considered. "dvh1" with PQ therefore gives Dolby Vision, while "hvc1" with the same PQ gives
// HDR10.
TEST(MediaInfoTests, NamesVideoCodecsAndDynamicRangeFromTheFormatDescription)
{
    struct Case {
        QString code;
        std::optional<QString> transfer;
        QString codec;
        // Empty means that no range is reported, which is the expected answer for ordinary video
        // such as bt709.
        std::optional<QString> range;
    };
    // The last row is a code without a friendly name: "mjp2" comes back unchanged, so an unknown
    // codec is still shown as something.
    const QList<Case> cases{
        {QStringLiteral("dvh1"), QStringLiteral("SMPTE_ST_2084_PQ"), QStringLiteral("HEVC"),
         QStringLiteral("Dolby Vision")},
        {QStringLiteral("dvhe"), std::nullopt, QStringLiteral("HEVC"), QStringLiteral("Dolby Vision")},
        {QStringLiteral("hvc1"), QStringLiteral("SMPTE_ST_2084_PQ"), QStringLiteral("HEVC"),
         QStringLiteral("HDR10")},
        {QStringLiteral("hev1"), QStringLiteral("ITU_R_2100_HLG"), QStringLiteral("HEVC"),
         QStringLiteral("HLG")},
        {QStringLiteral("avc1"), QStringLiteral("bt709"), QStringLiteral("H.264"), std::nullopt},
        {QStringLiteral("apch"), std::nullopt, QStringLiteral("ProRes 422 HQ"), std::nullopt},
        {QStringLiteral("mjp2"), std::nullopt, QStringLiteral("mjp2"), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto track = MediaInfo::videoTrack(videoAsset(c.code, c.transfer));
        EXPECT_EQ(track.codec, c.codec) << c.code.toStdString();
        EXPECT_EQ(track.dynamicRange, c.range) << c.code.toStdString();
    }
    // The code is read from the highest byte down: 0x61, 0x76, 0x63, 0x31 are "a", "v", "c", "1".
    // In the next value the final 0x20 is a space and is kept, so the result still has four
    // characters.
    EXPECT_EQ(MediaInfo::fourCharacterCode(0x61766331), QStringLiteral("avc1"));
    EXPECT_EQ(MediaInfo::fourCharacterCode(0x61616320), QStringLiteral("aac "));
}

TEST(MediaInfoTests, TurnsAssetPropertiesIntoTracks)
{
    auto rotated = videoAsset(QStringLiteral("avc1"));
    // Maps (x, y) to (1080 - y, x), a quarter turn moved back into positive coordinates. The 1920
    // by 1080 frame then covers 1080 by 1920, and the resolution must be this displayed size, not
    // the stored one.
    rotated.preferredTransform = QTransform(0, 1, -1, 0, 1080, 0);
    EXPECT_EQ(MediaInfo::videoTrack(rotated).resolution, QSizeF(1080, 1920));

    auto still = videoAsset(QStringLiteral("avc1"));
    // Zero stands for an unknown rate in the asset, so both facts must be absent and not shown as
    // 0.
    still.nominalFrameRate = 0;
    still.estimatedDataRate = 0;
    const auto stillTrack = MediaInfo::videoTrack(still);
    EXPECT_FALSE(stillTrack.framesPerSecond);
    EXPECT_FALSE(stillTrack.bitsPerSecond);
    // With no format description there is no code to name, and the generic word "Video" takes its
    // place.
    still.formatDescriptions.clear();
    EXPECT_EQ(MediaInfo::videoTrack(still).codec, QStringLiteral("Video"));

    // The sparse case: the unknown code loses its padding space, zero sample rate and channel
    // count become absent, and so does the language "und", the standard code for undetermined.
    MediaAsset::Track audio;
    audio.formatDescriptions = {
        MediaAsset::FormatDescription{QStringLiteral("abc "), std::nullopt, true, 0, 0}};
    audio.languageCode = QStringLiteral("und");
    EXPECT_EQ(MediaInfo::audioTrack(audio),
              (MediaInfo::AudioTrack{QStringLiteral("abc"), std::nullopt, std::nullopt, std::nullopt,
                                     std::nullopt, std::nullopt}));
    audio.formatDescriptions = {
        MediaAsset::FormatDescription{QStringLiteral("aac "), std::nullopt, true, 48000, 6}};
    audio.estimatedDataRate = 256000;
    // An empty language code is not treated like "und": it is carried over as a present but empty
    // string, as the expected value below shows.
    audio.languageCode = QString();
    EXPECT_EQ(MediaInfo::audioTrack(audio),
              (MediaInfo::AudioTrack{QStringLiteral("AAC"), 6, 48000.0, 256000.0, QString(), std::nullopt}));
    // Channel count comes from the format description, so it disappears together with it, while
    // the codec falls back to a generic word.
    audio.formatDescriptions.clear();
    EXPECT_EQ(MediaInfo::audioTrack(audio).codec, QStringLiteral("Audio"));
    EXPECT_FALSE(MediaInfo::audioTrack(audio).channelCount);

    // Subtitles alone are not enough for a result. Adding one audio track is, even one without a
    // format description, and the NaN duration must then come out as 0 so that it never reaches a
    // caller.
    MediaAsset asset;
    asset.durationInSeconds = std::numeric_limits<double>::quiet_NaN();
    asset.subtitleTracks = {MediaAsset::Track{}};
    EXPECT_FALSE(MediaInfo::fromAsset(asset));
    asset.audioTracks = {audio};
    asset.subtitleTracks[0].languageCode = QStringLiteral("und");
    const auto info = MediaInfo::fromAsset(asset);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationInSeconds, 0);
    EXPECT_EQ(info->subtitleTracks, (QList<MediaInfo::SubtitleTrack>{{std::nullopt, std::nullopt}}));
}

TEST(MediaInfoTests, CarriesMatroskaTracksOver)
{
    // The same rule as for assets: a file whose tracks are just subtitles gives no facts, even
    // with a known duration.
    MatroskaFile file;
    file.durationInSeconds = 12;
    MatroskaFile::Track subtitles;
    subtitles.kind = MatroskaFile::TrackKind::subtitles;
    subtitles.languageCode = QStringLiteral("fr");
    file.tracks = {subtitles};
    EXPECT_FALSE(MediaInfo::fromMatroskaFile(file));

    // The kind is left at its default, which has to be video for the track to land in the video
    // list. A width is set but no height, so the expected resolution is absent.
    MatroskaFile::Track video;
    video.codec = QStringLiteral("HEVC");
    video.pixelWidth = 1920;
    video.dynamicRange = QStringLiteral("HLG");
    MatroskaFile::Track audio;
    audio.kind = MatroskaFile::TrackKind::audio;
    audio.codec = QStringLiteral("Opus");
    audio.channelCount = 2;
    audio.name = QStringLiteral("Commentary");
    audio.isDefault = false;
    // Subtitles come first here on purpose of the check: tracks must be sorted into their lists by
    // kind, not by position.
    file.tracks = {subtitles, video, audio};
    const auto info = MediaInfo::fromMatroskaFile(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationInSeconds, 12);
    EXPECT_EQ(info->videoTracks,
              (QList<MediaInfo::VideoTrack>{{QStringLiteral("HEVC"), std::nullopt, std::nullopt, std::nullopt,
                                             QStringLiteral("HLG")}}));
    EXPECT_EQ(info->audioTracks,
              (QList<MediaInfo::AudioTrack>{{QStringLiteral("Opus"), 2, std::nullopt, std::nullopt,
                                             std::nullopt, QStringLiteral("Commentary")}}));
    EXPECT_EQ(info->subtitleTracks, (QList<MediaInfo::SubtitleTrack>{{QStringLiteral("fr"), std::nullopt}}));
}

TEST(MediaInfoTests, ReadsMatroskaAndEveryAudioOrVideoExtension)
{
    // Extensions are given without a dot, and "WebM" shows that case does not matter. An empty
    // extension is refused below.
    for (const char* extension : {"mkv", "WebM", "mka", "mk3d", "mp3", "flac", "mov", "m4a"})
        EXPECT_TRUE(MediaInfo::canRead(QString::fromLatin1(extension))) << extension;
    for (const char* extension : {"txt", "", "pdf"})
        EXPECT_FALSE(MediaInfo::canRead(QString::fromLatin1(extension))) << extension;
}

// MARK: Files from ffmpeg, against ffprobe

// Counts what the reader reads through it.
class CountingDevice : public QIODevice {
public:
    // Both opens are needed: QIODevice refuses to read until it is open itself, and readData needs
    // the file open behind it.
    explicit CountingDevice(const QString& path) : m_file(path)
    {
        m_file.open(QIODevice::ReadOnly);
        open(QIODevice::ReadOnly);
    }
    [[nodiscard]] bool isSequential() const override { return false; }
    // A random-access device has to report its own size, since the base class does not know about
    // the file behind it.
    [[nodiscard]] qint64 size() const override { return m_file.size(); }
    // The base call keeps QIODevice's position and buffer right, and the second call moves the
    // file to match. Without it, the next readData would deliver bytes from the old offset.
    bool seek(qint64 position) override { return QIODevice::seek(position) && m_file.seek(position); }
    // Counts bytes taken from the file, including what QIODevice buffers ahead, so it can be
    // higher than what the caller asked for.
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 got = m_file.read(data, maxSize);
        // A failed read returns -1, which must not lower the count.
        if (got > 0)
            bytesRead += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile m_file;
};

class FFmpegFileTests : public ::testing::Test {
protected:
    // Runs once for the suite because encoding is slow. The tests share these files, so they write
    // changed copies under other names and leave the originals alone.
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder;
        // Common options for 10-bit BT.2020 video. The transfer function is left out, as it is the
        // one thing that differs between the PQ and HLG files.
        const QString x265 =
            QStringLiteral("-c:v libx265 -preset ultrafast -x265-params log-level=error "
                           "-pix_fmt yuv420p10le -color_primaries bt2020 -colorspace bt2020nc");
        // The steps are joined with && so that the first failure ends the chain with a non-zero
        // status. Order matters: h264.mp4 and subs.srt must exist before the commands that copy or
        // mux them. Both arguments are filled in by one arg call, so a percent sign in the
        // folder's path is not taken for a placeholder.
        const QString commands =
            QStringLiteral(
                "cd '%1' && F='ffmpeg -v error -y' && "
                "$F -f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi -i sine=sample_rate=44100 -t 0.4 "
                "-c:v libx264 -preset ultrafast -c:a aac -ac 2 -metadata:s:a:0 language=ger h264.mp4 && "
                "$F -i h264.mp4 -c copy -metadata:s:v:0 rotate=90 rotated.mp4 && "
                "$F -f lavfi -i testsrc2=size=320x240:rate=24 -t 0.4 %2 -color_trc smpte2084 -tag:v hvc1 "
                "pq.mp4 && "
                "$F -f lavfi -i testsrc2=size=320x240:rate=24 -t 0.4 %2 -color_trc arib-std-b67 hlg.mov && "
                "$F -f lavfi -i sine=sample_rate=48000 -t 0.4 -c:a alac alac.m4a && "
                "$F -f lavfi -i sine=sample_rate=48000 -t 0.4 -ac 2 -c:a libopus opus.mp4 && "
                "$F -f lavfi -i sine=sample_rate=22050 -t 0.4 -c:a aac aac.m4a && "
                "printf '1\\n00:00:00,100 --> 00:00:00,300\\nHallo\\n' > subs.srt && "
                "$F -i subs.srt -c:s mov_text subtitles.mp4 && "
                "$F -i h264.mp4 -i subs.srt -map 0 -map 1 -c copy -c:s mov_text -metadata:s:s:0 language=fre "
                "subtitled.mp4 && $F -i h264.mp4 -c copy -movflags +faststart faststart.mp4 && "
                "$F -f lavfi -i sine=sample_rate=48000 -t 0.4 -ac 2 -c:a aac aac48.m4a && "
                "cp h264.mp4 not-matroska.mkv")
                .arg(folder->path(), x265);
        ASSERT_EQ(runShell(commands), 0);
    }
    static void TearDownTestSuite() { delete folder; }

    // Output that is not valid JSON yields an empty object, whose missing values read as 0 or an
    // empty string, so the comparisons fail instead of crashing.
    static QJsonObject probe(const QString& name)
    {
        return QJsonDocument::fromJson(
                   runProgram(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                               QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"),
                               folder->filePath(name)}))
            .object();
    }

    static inline TemporaryFolder* folder = nullptr;
};

double rateOf(const QString& fraction)
{
    // ffprobe writes rates as fractions: "25/1" gives 25 and "30000/1001" about 29.97. The
    // denominator is checked because an unknown rate is written as "0/0", which gives 0 here.
    const auto parts = fraction.split(u'/');
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

TEST_F(FFmpegFileTests, AgreesWithFFprobe)
{
    struct Case {
        const char* file;
        QStringList videoCodecs;
        QStringList audioCodecs;
        std::optional<QString> dynamicRange;
        bool rotated;
    };
    const QList<Case> cases{
        {"h264.mp4", {QStringLiteral("H.264")}, {QStringLiteral("AAC")}, std::nullopt, false},
        {"rotated.mp4", {QStringLiteral("H.264")}, {QStringLiteral("AAC")}, std::nullopt, true},
        {"pq.mp4", {QStringLiteral("HEVC")}, {}, QStringLiteral("HDR10"), false},
        {"hlg.mov", {QStringLiteral("HEVC")}, {}, QStringLiteral("HLG"), false},
        {"alac.m4a", {}, {QStringLiteral("Apple Lossless")}, std::nullopt, false},
        {"opus.mp4", {}, {QStringLiteral("Opus")}, std::nullopt, false},
        {"aac.m4a", {}, {QStringLiteral("AAC")}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto info = MediaInfo::load(folder->filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(info);
        const QJsonObject probed = probe(QString::fromLatin1(c.file));
        EXPECT_NEAR(info->durationInSeconds, probed[u"format"][u"duration"].toString().toDouble(), 0.001);
        QList<QJsonObject> video;
        QList<QJsonObject> audio;
        for (const auto& stream : probed[u"streams"].toArray()) {
            const auto object = stream.toObject();
            if (object[u"codec_type"].toString() == u"video")
                video.append(object);
            else if (object[u"codec_type"].toString() == u"audio")
                audio.append(object);
        }
        // Fatal checks, because the loops below index the tracks by ffprobe's stream count.
        ASSERT_EQ(info->videoTracks.size(), video.size());
        ASSERT_EQ(info->audioTracks.size(), audio.size());
        for (int i = 0; i < video.size(); ++i) {
            const auto& track = info->videoTracks[i];
            // value(i) gives an empty string past the end of the list, so a track the case does
            // not expect fails the comparison rather than the index.
            EXPECT_EQ(track.codec, c.videoCodecs.value(i));
            EXPECT_EQ(track.dynamicRange, c.dynamicRange);
            const QSizeF stored(video[i][u"width"].toDouble(), video[i][u"height"].toDouble());
            // ffprobe's width and height are the stored ones, so for rotated.mp4 the sides are
            // swapped: 1920 by 1080 is expected as 1080 by 1920.
            EXPECT_EQ(track.resolution, c.rotated ? stored.transposed() : stored);
            ASSERT_TRUE(track.framesPerSecond);
            EXPECT_NEAR(*track.framesPerSecond, rateOf(video[i][u"avg_frame_rate"].toString()), 0.01);
            EXPECT_EQ(track.bitsPerSecond, video[i][u"bit_rate"].toString().toDouble());
        }
        for (int i = 0; i < audio.size(); ++i) {
            const auto& track = info->audioTracks[i];
            EXPECT_EQ(track.codec, c.audioCodecs.value(i));
            EXPECT_EQ(track.channelCount, audio[i][u"channels"].toInt());
            EXPECT_EQ(track.sampleRate, audio[i][u"sample_rate"].toString().toDouble());
            EXPECT_EQ(track.bitsPerSecond, audio[i][u"bit_rate"].toString().toDouble());
            const QString language = audio[i][u"tags"][u"language"].toString();
            EXPECT_EQ(track.languageCode, language == u"und" ? std::nullopt : std::optional(language));
        }
    }
    // The loop compares languages with ffprobe alone. This fixed value makes sure that a real
    // code, the one given to ffmpeg, got through.
    EXPECT_EQ(MediaInfo::load(folder->filePath(QStringLiteral("h264.mp4")))->audioTracks[0].languageCode,
              QStringLiteral("ger"));
}

TEST_F(FFmpegFileTests, SubtitlesAloneOrAMisnamedFileGiveNoFacts)
{
    // With video and audio beside them, the subtitles are listed. The same kind of track alone, in
    // the next check, gives nothing.
    const auto subtitled = MediaInfo::load(folder->filePath(QStringLiteral("subtitled.mp4")));
    ASSERT_TRUE(subtitled);
    EXPECT_EQ(subtitled->subtitleTracks,
              (QList<MediaInfo::SubtitleTrack>{{QStringLiteral("fre"), std::nullopt}}));
    EXPECT_FALSE(MediaInfo::load(folder->filePath(QStringLiteral("subtitles.mp4"))));
    // A Matroska name never falls back to libavformat, which would read this mp4.
    EXPECT_FALSE(MediaInfo::load(folder->filePath(QStringLiteral("not-matroska.mkv"))));
    EXPECT_FALSE(MediaInfo::load(folder->filePath(QStringLiteral("subs.srt"))));
    EXPECT_FALSE(MediaInfo::load(folder->path()));
}

TEST_F(FFmpegFileTests, ATruncatedFileGivesWhatItsHeadersStillHold)
{
    const auto bytesOf = [](const QString& path) {
        // An unreadable file gives empty bytes. The searches below then return -1 and the offset
        // checks stop the test.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // ffmpeg writes the moov box last unless asked to move it first.
    const QByteArray last = bytesOf(folder->filePath(QStringLiteral("h264.mp4")));
    const QByteArray first = bytesOf(folder->filePath(QStringLiteral("faststart.mp4")));
    // An mp4 box starts with a four-byte size before its type, so the box begins 4 bytes ahead of
    // the name. Searching from the end finds the real box even if the media data happens to
    // contain the same letters.
    const qint64 lastMoov = last.lastIndexOf("moov") - 4;
    const qint64 firstMdat = first.indexOf("mdat") - 4;
    // These keep the fixed cuts meaningful: 1000 bytes of h264.mp4 must end before its moov, and
    // 1000 bytes of faststart.mp4 must end before its media data.
    ASSERT_GT(lastMoov, 1000);
    ASSERT_GT(firstMdat, 1000);
    struct Case {
        const char* name;
        QByteArray bytes;
        // Absent means that no facts at all are expected, which differs from facts with zero video
        // tracks.
        std::optional<int> videoTracks;
        int audioTracks;
    };
    // Facts survive as long as a track's headers do. With moov first, 136 bytes hold no track,
    // 1000 bytes hold the video track but not the audio one, and a cut 1000 bytes into the media
    // data leaves both.
    const QList<Case> cases{
        {"empty", {}, std::nullopt, 0},
        {"media data without moov", last.left(1000), std::nullopt, 0},
        {"inside moov's first box", last.left(lastMoov + 100), std::nullopt, 0},
        {"moov's last bytes cut", last.left(last.size() - 40), 1, 1},
        {"moov first, cut in its first box", first.left(136), std::nullopt, 0},
        {"moov first, cut after the video track", first.left(1000), 1, 0},
        {"moov first, cut in the media data", first.left(firstMdat + 1000), 1, 1},
    };
    for (const Case& c : cases) {
        // The same name is overwritten in each round, so the load has to follow before the next
        // case.
        const QString path = folder->write(QStringLiteral("cut.mp4"), c.bytes);
        const auto info = MediaInfo::load(path);
        ASSERT_EQ(info ? std::optional(int(info->videoTracks.size())) : std::nullopt, c.videoTracks)
            << c.name;
        if (info) {
            EXPECT_EQ(info->audioTracks.size(), c.audioTracks) << c.name;
            // The full duration is expected even from a cut file, since it comes from the headers
            // and not from the media data that is left.
            EXPECT_NEAR(info->durationInSeconds, 0.4, 0.01) << c.name;
        }
    }
}

TEST_F(FFmpegFileTests, NamesHighEfficiencyAACByItsObjectType)
{
    // The AudioSpecificConfig of ffmpeg's 48 kHz stereo AAC LC, rewritten in place to explicit SBR (object
    // type 5 over a 24 kHz core) and to PS (29, mono core): the demuxer tells all three apart only by these
    // bytes.
    QFile source(folder->filePath(QStringLiteral("aac48.m4a")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray lowComplexity = source.readAll();
    const QByteArray config = QByteArray::fromHex("119056e500");
    // Without this check, a different configuration from the encoder would make the replacement
    // below do nothing, and the later cases would fail for an unclear reason.
    ASSERT_GE(lowComplexity.indexOf(config), 0);
    struct Case {
        const char* config;
        const char* codec;
    };
    for (const Case& c :
         {Case{"119056e500", "AAC"}, Case{"2b11880000", "HE-AAC"}, Case{"eb09880000", "HE-AAC v2"}}) {
        QByteArray bytes = lowComplexity;
        // Each replacement has the same five bytes as the original, so box sizes and offsets in
        // the file stay valid. The first case puts back the same bytes and shows that the
        // unchanged file reads as plain AAC.
        bytes.replace(config, QByteArray::fromHex(c.config));
        const auto info = MediaInfo::load(folder->write(QStringLiteral("he.m4a"), bytes));
        ASSERT_TRUE(info) << c.codec;
        ASSERT_EQ(info->audioTracks.size(), 1) << c.codec;
        EXPECT_EQ(info->audioTracks[0].codec, QString::fromLatin1(c.codec));
    }
}

TEST_F(FFmpegFileTests, ALargeFileIsReadThroughItsHeadersOnly)
{
    // The moov box after 40 MB of media data (ffmpeg writes it last); Motion JPEG, which mp4 enters as
    // "mp4v".
    const QString large = folder->filePath(QStringLiteral("large.mp4"));
    ASSERT_EQ(runShell(QStringLiteral("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 24 "
                                      "-c:v mjpeg -q:v 1 '%1'")
                           .arg(large)),
              0);
    // Makes the limit on bytes read meaningful: 256 KiB is less than one percent of this size.
    ASSERT_GT(QFileInfo(large).size(), 40'000'000);
    CountingDevice device(large);
    // Called with a device, not through MediaInfo::load, which takes a path and would leave
    // nothing to count.
    const auto asset = MediaAssetReader::read(device, large);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->videoTracks.size(), 1);
    EXPECT_LT(device.bytesRead, 256 * 1024);
    const auto info = MediaInfo::fromAsset(*asset);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->videoTracks[0].codec, QStringLiteral("Motion JPEG"));
    EXPECT_EQ(info->videoTracks[0].resolution, QSizeF(1280, 720));
    EXPECT_NEAR(info->durationInSeconds, 24, 0.01);
}

TEST_F(FFmpegFileTests, ACancelledReadThrows)
{
    const CancellationToken token;
    token.cancel();
    // The reader gets no token as an argument. It finds the cancelled one through this scope,
    // which therefore has to be alive during the call.
    const CurrentCancellation::Scope scope(token);
    CountingDevice device(folder->filePath(QStringLiteral("h264.mp4")));
    EXPECT_THROW((void)MediaAssetReader::read(device, QStringLiteral("h264.mp4")), CancellationError);
    // Cancellation must be noticed before the first read, not after some data has been fetched.
    EXPECT_EQ(device.bytesRead, 0);
}

} // namespace
} // namespace Pallesk
