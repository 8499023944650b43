#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One title of a DVD-Video disc: the main feature or an extra.
struct DVDTitle {
    struct VideoStream {
        QString codec;
        // "PAL" or "NTSC".
        QString standard;
        QString resolution;
        QString aspectRatio;

        // Codec, standard, resolution and aspect ratio joined with spaces, leaving out what is empty.
        [[nodiscard]] QString summary() const;
        friend bool operator==(const VideoStream&, const VideoStream&) = default;
    };
    struct AudioStream {
        QString codec;
        int channelCount = 0;
        std::optional<QString> languageCode;
        bool isCommentary = false;

        // The codec, a space and "Mono", "Stereo", "5.1", "7.1" or the count and " channels".
        [[nodiscard]] QString channelDescription() const;
        friend bool operator==(const AudioStream&, const AudioStream&) = default;
    };

    int number = 0;
    double durationInSeconds = 0;
    int chapterCount = 0;
    int angleCount = 1;
    std::optional<VideoStream> video;
    QList<AudioStream> audioStreams;
    QStringList subtitleLanguageCodes;

    friend bool operator==(const DVDTitle&, const DVDTitle&) = default;
};

} // namespace Pallesk
