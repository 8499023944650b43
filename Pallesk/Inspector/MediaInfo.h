#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Pallesk {

// The tracks and duration of an audio or video file, as the inspector's media sections show them.
struct MediaInfo {
    struct VideoTrack {
        QString codec;
        std::optional<QSizeF> resolution;
        std::optional<double> framesPerSecond;
        std::optional<double> bitsPerSecond;
        std::optional<QString> dynamicRange;
    };
    struct AudioTrack {
        QString codec;
        std::optional<int> channelCount;
        std::optional<double> sampleRate;
        std::optional<double> bitsPerSecond;
        std::optional<QString> languageCode;
        std::optional<QString> name;
    };
    struct SubtitleTrack {
        std::optional<QString> languageCode;
        std::optional<QString> name;
    };

    double durationInSeconds = 0;
    QList<VideoTrack> videoTracks;
    QList<AudioTrack> audioTracks;
    QList<SubtitleTrack> subtitleTracks;

    // Whether the facts of a file with this name extension can be read: the Matroska extensions and every
    // audio or video type.
    [[nodiscard]] static bool canRead(const QString& pathExtension);
    // The facts of the local file; none when they cannot be read (never throws). The reader of the media
    // facts is not built yet: nothing is read. Blocking.
    [[nodiscard]] static std::optional<MediaInfo> load(const QString& path);
};

} // namespace Pallesk
