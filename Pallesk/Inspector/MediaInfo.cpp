/*
 * Builds the inspector's view of a media file from one of two sources. load() picks by file
 * extension: Matroska files go through MatroskaFile and fromMatroskaFile(), the rest through
 * MediaAssetReader and fromAsset(). Both conversions require a video or audio track and fill the
 * same structure. On the second path, zeros and other "unknown" values become empty optionals, and
 * media subtypes become display names.
 */
#include "MediaInfo.h"

#include "LocalFileDevice.h"
#include "MatroskaFile.h"
#include "MediaAssetReader.h"
#include "TextTrimming.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <cmath>

namespace Pallesk {

namespace {

// NaN fails the comparison too, so it also counts as unknown.
std::optional<double> positive(double value)
{
    return value > 0 ? std::optional(value) : std::nullopt;
}

// An absent code compares unequal to "und" and is returned as it is, still absent. The comparison
// is case-sensitive.
std::optional<QString> withoutUndetermined(const std::optional<QString>& code)
{
    return code == u"und" ? std::nullopt : code;
}

} // namespace

// Decides from the extension alone and opens no file, so a true result does not promise that
// load() will succeed.
bool MediaInfo::canRead(const QString& pathExtension)
{
    const QString extension = pathExtension.toLower();
    if (MatroskaFile::fileExtensions().contains(extension))
        return true;
    if (extension.isEmpty())
        return false;
    const QMimeDatabase database;
    // One extension can belong to several MIME types, so a single audio or video type among them
    // is enough. The "x." merely makes a file name for the pattern lookup.
    for (const auto& type : database.mimeTypesForFileName(QStringLiteral("x.") + extension)) {
        if (type.name().startsWith(u"audio/") || type.name().startsWith(u"video/"))
            return true;
        // A type filed under another heading still counts when it inherits from an audio or video
        // type.
        for (const auto& ancestor : type.allAncestors()) {
            if (ancestor.startsWith(u"audio/") || ancestor.startsWith(u"video/"))
                return true;
        }
    }
    return false;
}

std::optional<MediaInfo> MediaInfo::load(const QString& path)
{
    // suffix() is the part after the last dot: "film.part1.MKV" gives "mkv" after lowering.
    if (MatroskaFile::fileExtensions().contains(QFileInfo(path).suffix().toLower())) {
        const auto file = MatroskaFile::read(path);
        return file ? fromMatroskaFile(*file) : std::nullopt;
    }
    const auto device = LocalFileDevice::openForReading(path);
    if (!device)
        return std::nullopt;
    const auto asset = MediaAssetReader::read(*device, path);
    return asset ? fromAsset(*asset) : std::nullopt;
}

std::optional<MediaInfo> MediaInfo::fromMatroskaFile(const MatroskaFile& file)
{
    const auto video = file.videoTracks();
    const auto audio = file.audioTracks();
    // Subtitles alone are not enough for a result.
    if (video.isEmpty() && audio.isEmpty())
        return std::nullopt;
    MediaInfo info;
    info.durationInSeconds = file.durationInSeconds;
    for (const auto& track : video) {
        // Filled by position, so the order must follow the fields of VideoTrack; the empty second
        // value is the resolution, set below when both sides are known.
        VideoTrack shown{track.codec, std::nullopt, track.framesPerSecond, track.bitsPerSecond,
                         track.dynamicRange};
        if (track.pixelWidth && track.pixelHeight)
            shown.resolution = QSizeF(double(*track.pixelWidth), double(*track.pixelHeight));
        info.videoTracks.append(shown);
    }
    for (const auto& track : audio) {
        std::optional<int> channels;
        // The count is 64 bits wide in the Matroska track. An excessive value such as 3000000000
        // is held at 2147483647 instead of wrapping to a negative number.
        if (track.channelCount)
            channels = int(std::min<qint64>(*track.channelCount, std::numeric_limits<int>::max()));
        // Also by position: swapping the sample rate and bit rate fields in AudioTrack would
        // compile and silently mix them up.
        info.audioTracks.append(AudioTrack{track.codec, channels, track.sampleRate, track.bitsPerSecond,
                                           track.languageCode, track.name});
    }
    for (const auto& track : file.subtitleTracks())
        info.subtitleTracks.append(SubtitleTrack{track.languageCode, track.name});
    return info;
}

std::optional<MediaInfo> MediaInfo::fromAsset(const MediaAsset& asset)
{
    if (asset.videoTracks.isEmpty() && asset.audioTracks.isEmpty())
        return std::nullopt;
    MediaInfo info;
    // The reader's NaN for an unknown duration becomes 0. This also keeps the defaulted comparison
    // usable, since NaN never equals itself.
    info.durationInSeconds = std::isfinite(asset.durationInSeconds) ? asset.durationInSeconds : 0;
    for (const auto& track : asset.videoTracks)
        info.videoTracks.append(videoTrack(track));
    for (const auto& track : asset.audioTracks)
        info.audioTracks.append(audioTrack(track));
    // MediaAsset carries no track names, so the name stays empty on this path.
    for (const auto& track : asset.subtitleTracks)
        info.subtitleTracks.append(SubtitleTrack{withoutUndetermined(track.languageCode), std::nullopt});
    return info;
}

MediaInfo::VideoTrack MediaInfo::videoTrack(const MediaAsset::Track& track)
{
    VideoTrack video;
    // The size as shown: (w, h) through the transform's linear part, each side taken positive.
    const QTransform& t = track.preferredTransform;
    // For a 1920 × 1080 picture turned by 90°, with m11 = m22 = 0, m12 = 1 and m21 = -1, this
    // gives -1080 and 1920, shown as 1080 × 1920.
    const double width = track.naturalSize.width() * t.m11() + track.naturalSize.height() * t.m21();
    const double height = track.naturalSize.width() * t.m12() + track.naturalSize.height() * t.m22();
    if (!track.naturalSize.isEmpty())
        video.resolution = QSizeF(std::abs(width), std::abs(height));
    video.framesPerSecond = positive(track.nominalFrameRate);
    video.bitsPerSecond = positive(track.estimatedDataRate);
    // The size and rates are already set, so a track with an unknown codec still shows them; only
    // the codec name and dynamic range are lost.
    if (track.formatDescriptions.isEmpty()) {
        video.codec = QStringLiteral("Video");
        return video;
    }
    const auto& description = track.formatDescriptions.first();
    video.codec = videoCodecName(description.mediaSubType);
    video.dynamicRange = dynamicRange(description);
    return video;
}

MediaInfo::AudioTrack MediaInfo::audioTrack(const MediaAsset::Track& track)
{
    AudioTrack audio;
    if (track.formatDescriptions.isEmpty()) {
        audio.codec = QStringLiteral("Audio");
    } else {
        const auto& description = track.formatDescriptions.first();
        if (description.hasStreamDescription) {
            audio.sampleRate = positive(description.sampleRate);
            // Zero channels means the file did not say, so the count stays absent.
            if (description.channelsPerFrame != 0)
                audio.channelCount = description.channelsPerFrame;
        }
        audio.codec = audioCodecName(description.mediaSubType);
    }
    audio.bitsPerSecond = positive(track.estimatedDataRate);
    audio.languageCode = withoutUndetermined(track.languageCode);
    return audio;
}

QString MediaInfo::fourCharacterCode(quint32 code)
{
    const char bytes[4] = {char(code >> 24), char((code >> 16) & 0xFF), char((code >> 8) & 0xFF),
                           char(code & 0xFF)};
    return QString::fromUtf8(bytes, 4);
}

// Lookup is exact and case-sensitive. The Dolby Vision entries are named HEVC here because
// dynamicRange() reports that property separately.
QString MediaInfo::videoCodecName(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("avc1"), QStringLiteral("H.264")},
        {QStringLiteral("avc3"), QStringLiteral("H.264")},
        {QStringLiteral("hvc1"), QStringLiteral("HEVC")},
        {QStringLiteral("hev1"), QStringLiteral("HEVC")},
        {QStringLiteral("dvh1"), QStringLiteral("HEVC")},
        {QStringLiteral("dvhe"), QStringLiteral("HEVC")},
        {QStringLiteral("av01"), QStringLiteral("AV1")},
        {QStringLiteral("vp09"), QStringLiteral("VP9")},
        {QStringLiteral("apch"), QStringLiteral("ProRes 422 HQ")},
        {QStringLiteral("apcn"), QStringLiteral("ProRes 422")},
        {QStringLiteral("apcs"), QStringLiteral("ProRes 422 LT")},
        {QStringLiteral("apco"), QStringLiteral("ProRes 422 Proxy")},
        {QStringLiteral("ap4h"), QStringLiteral("ProRes 4444")},
        {QStringLiteral("ap4x"), QStringLiteral("ProRes 4444 XQ")},
        {QStringLiteral("mp4v"), QStringLiteral("MPEG-4 Part 2")},
        {QStringLiteral("jpeg"), QStringLiteral("Motion JPEG")},
    };
    return names.value(code, code);
}

QString MediaInfo::audioCodecName(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("aac "), QStringLiteral("AAC")},
        {QStringLiteral("aach"), QStringLiteral("HE-AAC")},
        {QStringLiteral("aacp"), QStringLiteral("HE-AAC v2")},
        {QStringLiteral("ac-3"), QStringLiteral("Dolby Digital")},
        {QStringLiteral("ec-3"), QStringLiteral("Dolby Digital Plus")},
        {QStringLiteral("alac"), QStringLiteral("Apple Lossless")},
        {QStringLiteral("lpcm"), QStringLiteral("PCM")},
        {QStringLiteral("sowt"), QStringLiteral("PCM")},
        {QStringLiteral("twos"), QStringLiteral("PCM")},
        {QStringLiteral(".mp3"), QStringLiteral("MP3")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("fLaC"), QStringLiteral("FLAC")},
        // No sample entry names Vorbis: an Ogg or WebM stream's code is the decoder's name.
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
    };
    // The lookup comes before trimming because the key "aac " includes its trailing space;
    // trimming first would miss it.
    if (const auto it = names.constFind(code); it != names.constEnd())
        return *it;
    return trimmingWhitespaces(code, TrimmedWhitespace::spacesAndTabs);
}

// The order matters: a Dolby Vision stream can also carry the PQ transfer function and would be
// labelled HDR10 if that were tested first. An absent transfer function matches neither name and
// gives none.
std::optional<QString> MediaInfo::dynamicRange(const MediaAsset::FormatDescription& description)
{
    if (description.mediaSubType == u"dvh1" || description.mediaSubType == u"dvhe")
        return QStringLiteral("Dolby Vision");
    if (description.transferFunction == u"SMPTE_ST_2084_PQ")
        return QStringLiteral("HDR10");
    if (description.transferFunction == u"ITU_R_2100_HLG")
        return QStringLiteral("HLG");
    return std::nullopt;
}

} // namespace Pallesk
