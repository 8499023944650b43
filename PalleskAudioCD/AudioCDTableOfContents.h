#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace Pallesk {

// Where the audio tracks of a CD start, in blocks of 1/75 second counted with the 150-block lead-in (track 1
// of a plain disc starts at 150), and where the audio ends. Data tracks are never in the map. A plain value:
// read from a volume's ".TOC.plist" here, or filled by a drive reader.
struct AudioCDTableOfContents {
    static constexpr int blocksPerSecond = 75;
    static inline const QString fileName = QStringLiteral(".TOC.plist");

    int firstTrackNumber = 0;
    int lastTrackNumber = 0;
    qint64 leadOutBlock = 0;
    QMap<int, qint64> startBlocksByTrackNumber;

    // Reads the bytes of a ".TOC.plist" (XML or binary). Throws TableOfContentsDecodingError when they are
    // no property list or a session or track lacks a key or has one of another type, and
    // AudioCDError::unreadableTableOfContents when there is no session or no audio track. A second audio
    // entry of one number replaces the first. When a later session holds data (an Enhanced CD), the audio
    // ends 11400 blocks before the first of those data tracks.
    [[nodiscard]] static AudioCDTableOfContents read(const QByteArray& bytes);

    // Seconds from the track's start to the start of track number + 1 (or the lead-out); none for a number
    // that is no audio track here.
    [[nodiscard]] std::optional<double> durationOfTrack(int number) const;

    // The disc's MusicBrainz identifier: 28 characters of Base64 with ".", "_" and "-" for "+", "/" and "=",
    // over SHA-1 of the first and last numbers, the lead-out and the starts of tracks 1 to 99 in hexadecimal.
    [[nodiscard]] QString musicBrainzDiscID() const;

    friend bool operator==(const AudioCDTableOfContents&, const AudioCDTableOfContents&) = default;
};

} // namespace Pallesk
