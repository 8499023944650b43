#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The header facts of a Matroska or WebM file: its duration and, per track, the codec, name, language,
// default flag, bit rate (from the muxer's "BPS" statistics tags), picture size, frame rate, dynamic range,
// channels and sample rate.
//
// Only headers are read: the EBML header, the Segment's first top-level elements (at most 64, up to the first
// Cluster) and the Info, Tracks and Tags elements, found in that walk or through the first SeekHead. Every
// read is positioned and at most 16 MiB; an element announcing more is skipped, never truncated, and no read
// is larger than what the file still holds. Media data is never touched.
struct MatroskaFile {
    enum class TrackKind { video, audio, subtitles };

    struct Track {
        TrackKind kind = TrackKind::video;
        QString codec;
        std::optional<QString> name;
        // As written in the file (a BCP 47 tag or an ISO 639-2 code); "und" and empty are none.
        std::optional<QString> languageCode;
        bool isDefault = true;
        std::optional<double> bitsPerSecond;
        std::optional<qint64> pixelWidth;
        std::optional<qint64> pixelHeight;
        std::optional<double> framesPerSecond;
        // "Dolby Vision", "HDR10" or "HLG".
        std::optional<QString> dynamicRange;
        std::optional<qint64> channelCount;
        std::optional<double> sampleRate;

        friend bool operator==(const Track&, const Track&) = default;
    };

    // Up to `count` bytes at `offset`; an empty result means the read failed or the data ended.
    using ReadBytes = std::function<QByteArray(qint64 offset, qint64 count)>;

    double durationInSeconds = 0;
    QList<Track> tracks;

    friend bool operator==(const MatroskaFile&, const MatroskaFile&) = default;

    [[nodiscard]] QList<Track> videoTracks() const { return tracksOfKind(TrackKind::video); }
    [[nodiscard]] QList<Track> audioTracks() const { return tracksOfKind(TrackKind::audio); }
    [[nodiscard]] QList<Track> subtitleTracks() const { return tracksOfKind(TrackKind::subtitles); }

    // Reads the local file (a regular file only; opening never waits on a pipe or device). None when it is
    // not a readable Matroska or WebM file. Blocking; never call on the main thread.
    [[nodiscard]] static std::optional<MatroskaFile> read(const QString& path);
    // The same over any positioned source (an in-memory buffer in tests and the fuzz target).
    [[nodiscard]] static std::optional<MatroskaFile> read(const ReadBytes& readBytes);

    // "mkv", "mka", "mk3d", "webm"; callers lower-case the extension first.
    [[nodiscard]] static const QSet<QString>& fileExtensions();
    // The display name of a CodecID ("V_MPEG4/ISO/AVC" is "H.264"); an unknown ID shows as itself, an empty
    // one as "Unknown".
    [[nodiscard]] static QString codecName(const QString& codecID);

private:
    [[nodiscard]] QList<Track> tracksOfKind(TrackKind kind) const;
};

} // namespace Pallesk
