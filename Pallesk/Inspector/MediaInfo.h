#pragma once

#include "MediaAsset.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Pallesk {

struct MatroskaFile;

// The tracks and duration of an audio or video file, as the inspector's media sections show them.
//
// Matroska and WebM files (by extension) are read by MatroskaFile and never fall back; every other file goes
// through MediaAssetReader (libavformat, headers only). Codecs are named from four-character media subtypes;
// dynamic range is "Dolby Vision" for the dvh1/dvhe entries, else "HDR10" for the PQ and "HLG" for the HLG
// transfer function; sizes are the stored picture through the display matrix; "und" is no language.
struct MediaInfo {
    struct VideoTrack {
        QString codec;
        std::optional<QSizeF> resolution;
        std::optional<double> framesPerSecond;
        std::optional<double> bitsPerSecond;
        std::optional<QString> dynamicRange;
        friend bool operator==(const VideoTrack&, const VideoTrack&) = default;
    };
    struct AudioTrack {
        QString codec;
        std::optional<int> channelCount;
        std::optional<double> sampleRate;
        std::optional<double> bitsPerSecond;
        std::optional<QString> languageCode;
        std::optional<QString> name;
        friend bool operator==(const AudioTrack&, const AudioTrack&) = default;
    };
    struct SubtitleTrack {
        std::optional<QString> languageCode;
        std::optional<QString> name;
        friend bool operator==(const SubtitleTrack&, const SubtitleTrack&) = default;
    };

    double durationInSeconds = 0;
    QList<VideoTrack> videoTracks;
    QList<AudioTrack> audioTracks;
    QList<SubtitleTrack> subtitleTracks;

    friend bool operator==(const MediaInfo&, const MediaInfo&) = default;

    // Whether the facts of a file with this name extension can be read: the Matroska extensions and every
    // type the MIME database files under audio/ or video/.
    [[nodiscard]] static bool canRead(const QString& pathExtension);
    // The facts of the local file (a regular file only); none when it has no video or audio track or cannot
    // be read. Blocking, never on the main thread; throws CancellationError when the current job is
    // cancelled.
    [[nodiscard]] static std::optional<MediaInfo> load(const QString& path);

    // None without video and audio tracks; the Matroska default flag is not carried over.
    [[nodiscard]] static std::optional<MediaInfo> fromMatroskaFile(const MatroskaFile& file);
    // None without video and audio tracks.
    [[nodiscard]] static std::optional<MediaInfo> fromAsset(const MediaAsset& asset);
    [[nodiscard]] static VideoTrack videoTrack(const MediaAsset::Track& track);
    [[nodiscard]] static AudioTrack audioTrack(const MediaAsset::Track& track);

    // The code's four bytes, most significant first, as UTF-8 (0x61766331 is "avc1").
    [[nodiscard]] static QString fourCharacterCode(quint32 code);
    // The display names of video and audio media subtypes ("avc1" is "H.264", "aac " is "AAC"); a code
    // missing from the table shows as itself (audio codes without edge white space).
    [[nodiscard]] static QString videoCodecName(const QString& code);
    [[nodiscard]] static QString audioCodecName(const QString& code);
    [[nodiscard]] static std::optional<QString>
    dynamicRange(const MediaAsset::FormatDescription& description);
};

} // namespace Pallesk
