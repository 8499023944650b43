#pragma once

#include <QList>

#include <optional>

namespace Pallesk {

// Where the tracks of an audio CD start, in blocks of 1/75 second, and where the lead-out starts.
struct AudioCDTableOfContents {
    static constexpr int blocksPerSecond = 75;

    struct Track {
        int number = 0;
        qint64 startBlock = 0;
        friend bool operator==(const Track&, const Track&) = default;
    };
    // In disc order.
    QList<Track> tracks;
    qint64 leadOutBlock = 0;

    // Seconds from the track's start to the next track's (or the lead-out); none for an unknown track.
    [[nodiscard]] std::optional<double> durationOfTrack(int number) const;

    friend bool operator==(const AudioCDTableOfContents&, const AudioCDTableOfContents&) = default;
};

} // namespace Pallesk
