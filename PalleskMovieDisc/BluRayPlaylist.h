#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One playlist of a Blu-ray disc (a .mpls file): the main feature or an extra.
struct BluRayPlaylist {
    struct VideoStream {
        QString codec;
        // "480i" to "2160p".
        std::optional<QString> resolution;
        // "HDR10", "HDR10+" or "Dolby Vision"; none for standard dynamic range.
        std::optional<QString> dynamicRange;

        // Codec, resolution and dynamic range joined with spaces, leaving out what is missing.
        [[nodiscard]] QString summary() const;
        friend bool operator==(const VideoStream&, const VideoStream&) = default;
    };
    struct AudioStream {
        QString codec;
        // Three characters as the disc stores them, normally an ISO 639-2 code.
        QString languageCode;
        friend bool operator==(const AudioStream&, const AudioStream&) = default;
    };

    // The playlist's file name without ".mpls" ("00042").
    QString name;
    // The play items' OUT - IN times added up; an item whose OUT time lies before its IN time counts 0.
    double durationInSeconds = 0;
    // The entry marks.
    int chapterCount = 0;
    // The streams of the first play item: primary video, primary audio, graphics subtitles.
    QList<VideoStream> videoStreams;
    QList<AudioStream> audioStreams;
    QStringList subtitleLanguageCodes;
    // The five-character clip name of every play item, in play order, repeats included.
    QStringList clipIDs;

    [[nodiscard]] bool hasRepeatedClips() const;

    // Reads a .mpls file's bytes: none unless it starts with "MPLS", holds its two section addresses and
    // its PlayList section is whole. A short stream table or mark list only shortens what it gives.
    [[nodiscard]] static std::optional<BluRayPlaylist> parse(QByteArrayView data, const QString& name);
    // A video stream from its coding type and stream attributes (coding type, format, dynamic range, flags).
    [[nodiscard]] static VideoStream makeVideoStream(quint8 codingType, QByteArrayView attributes);

    friend bool operator==(const BluRayPlaylist&, const BluRayPlaylist&) = default;
};

} // namespace Pallesk
