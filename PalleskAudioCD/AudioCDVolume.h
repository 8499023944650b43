#pragma once

#include "AudioCDTableOfContents.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// A mounted audio CD: its root folder, name, table of contents and track files.
struct AudioCDVolume {
    struct Track {
        int number = 0;
        QString title;
        QString path;
        qint64 sizeInBytes = 0;
        friend bool operator==(const Track&, const Track&) = default;
    };

    QString rootPath;
    QString name;
    AudioCDTableOfContents tableOfContents;
    QList<Track> tracks;

    // The sum of the tracks' durations.
    [[nodiscard]] double durationInSeconds() const;

    // The CD mounted at rootPath. Audio CDs are not mounted as folders here and their reader is not built
    // yet: no CD is found. Blocking.
    [[nodiscard]] static std::optional<AudioCDVolume> make(const QString& rootPath);

    friend bool operator==(const AudioCDVolume&, const AudioCDVolume&) = default;
};

} // namespace Pallesk
