#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One title of a DVD-Video disc: the main feature or an extra.
struct DVDTitle {
    struct VideoStream {
        // "MPEG-1" or "MPEG-2".
        QString codec;
        // "PAL" or "NTSC".
        QString standard;
        // Width, "×" and height ("720×576").
        QString resolution;
        // "4:3", "16:9", or empty when the disc gives another value.
        QString aspectRatio;

        // Codec, resolution, standard and aspect ratio joined with spaces, leaving out what is empty.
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

    // Counted from 1 in the disc's title table.
    int number = 0;
    // The playback times of the distinct program chains its chapters point to; 0 when its title set could
    // not be read.
    double durationInSeconds = 0;
    int chapterCount = 0;
    int angleCount = 1;
    std::optional<VideoStream> video;
    // At most 8, in stream order; the language codes are two lower-case letters.
    QList<AudioStream> audioStreams;
    QStringList subtitleLanguageCodes;
    int titleSetNumber = 0;

    // The title set and the duration rounded to whole seconds ("1/120"): titles alike in both are one extra.
    [[nodiscard]] QString extrasKey() const;

    friend bool operator==(const DVDTitle&, const DVDTitle&) = default;
};

} // namespace Pallesk
