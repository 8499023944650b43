#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The album an audio CD was found to be.
struct AudioCDRelease {
    struct Track {
        // The position on the medium, which is the CD's track number.
        int number = 0;
        QString title;
        // The track's own artist credit, else the release's.
        QString artist;
        std::optional<double> durationInSeconds;
        friend bool operator==(const Track&, const Track&) = default;
    };

    QString title;
    QString artist;
    std::optional<QString> year;
    // In the order of the lookup's answer.
    QList<Track> tracks;
    // The MusicBrainz release identifier.
    QString id;
    // Which medium of the release the CD is, and how many it has.
    int discNumber = 1;
    int discCount = 1;
    // Whether the cover archive holds a front image for the release.
    bool hasFrontCover = false;

    // The release's track of that number.
    [[nodiscard]] std::optional<Track> track(int number) const;

    friend bool operator==(const AudioCDRelease&, const AudioCDRelease&) = default;
};

// What a lookup found for a CD: the release (none when nothing was found) and its front cover.
struct AudioCDInfo {
    std::optional<AudioCDRelease> release;
    std::optional<QByteArray> coverJPEGData;

    friend bool operator==(const AudioCDInfo&, const AudioCDInfo&) = default;
};

} // namespace Pallesk
