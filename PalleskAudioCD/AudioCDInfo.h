#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The album an audio CD was found to be.
struct AudioCDRelease {
    struct Track {
        int number = 0;
        QString title;
        friend bool operator==(const Track&, const Track&) = default;
    };

    QString title;
    QString artist;
    std::optional<QString> year;
    QList<Track> tracks;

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
