#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One playlist of a Blu-ray disc (a .mpls file): the main feature or an extra.
struct BluRayPlaylist {
    struct VideoStream {
        QString codec;
        // As the disc reader writes it ("1920 × 1080").
        std::optional<QString> resolution;
        std::optional<QString> dynamicRange;

        // Codec, resolution and dynamic range joined with spaces, leaving out what is missing.
        [[nodiscard]] QString summary() const;
        friend bool operator==(const VideoStream&, const VideoStream&) = default;
    };
    struct AudioStream {
        QString codec;
        QString languageCode;
        friend bool operator==(const AudioStream&, const AudioStream&) = default;
    };

    // The playlist's file name without ".mpls" ("00042").
    QString name;
    double durationInSeconds = 0;
    int chapterCount = 0;
    QList<VideoStream> videoStreams;
    QList<AudioStream> audioStreams;
    QStringList subtitleLanguageCodes;

    friend bool operator==(const BluRayPlaylist&, const BluRayPlaylist&) = default;
};

} // namespace Pallesk
