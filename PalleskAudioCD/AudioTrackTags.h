#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Pallesk {

// The tags of one imported track, filled from the looked-up release and the CD.
struct AudioTrackTags {
    QString title; // also the track's name in encoding errors
    QString artist;
    QString album;
    QString albumArtist;
    std::optional<QString> year;
    int trackNumber = 0;
    int trackCount = 0;
    int discNumber = 1;
    int discCount = 1;
    std::optional<QByteArray> coverJPEGData;

    // The tags as FLAC comments, in order: TITLE, ARTIST, ALBUM, ALBUMARTIST, DATE (only with a year),
    // TRACKNUMBER, TRACKTOTAL, DISCNUMBER, DISCTOTAL; empty texts are kept.
    [[nodiscard]] QList<QPair<QString, QString>> commentFields() const;

    friend bool operator==(const AudioTrackTags&, const AudioTrackTags&) = default;
};

} // namespace Pallesk
