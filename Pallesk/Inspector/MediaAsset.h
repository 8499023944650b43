#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace Pallesk {

// The header-level properties of an audio or video file that its media facts are made from, as a media
// library gives them (MediaAssetReader fills them from libavformat); no sample is decoded to get them.
struct MediaAsset {
    struct FormatDescription {
        // The four-character media subtype ("avc1", "aac "), or the library's codec name when it has none.
        QString mediaSubType;
        // "SMPTE_ST_2084_PQ", "ITU_R_2100_HLG" or another transfer function's name.
        std::optional<QString> transferFunction;
        // Audio only: the stream's sample rate and channels per frame.
        bool hasStreamDescription = false;
        double sampleRate = 0;
        int channelsPerFrame = 0;
    };
    struct Track {
        QSizeF naturalSize;
        // Maps the stored picture onto the shown one (a 90° rotation swaps the sides).
        QTransform preferredTransform;
        double nominalFrameRate = 0;
        double estimatedDataRate = 0;
        QList<FormatDescription> formatDescriptions;
        std::optional<QString> languageCode;
    };

    // In seconds; not finite when the file does not say.
    double durationInSeconds = 0;
    QList<Track> videoTracks;
    QList<Track> audioTracks;
    QList<Track> subtitleTracks;
};

} // namespace Pallesk
