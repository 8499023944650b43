#pragma once

#include "AudioCDInfo.h"
#include "AudioCDVolume.h"
#include "AudioFileFormat.h"
#include "AudioTrackTags.h"
#include "CustomTransfer.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Pallesk {

// An import of a CD's tracks as the sheet decided it: which tracks, into which folder, under which names and
// with which tags; start() hands it to the transfer queue as one job ("Importing", not pausable) that encodes
// the tracks one after the other through AudioTrackEncoder. The plan is made on the main thread; the job runs
// on its own thread and touches only its copy of the plan, the files and the progress callback.
//
// Names from the CD and the lookup become one component each (safeFileName): "/" and ":" become "-", NULs go,
// spaces and tabs are trimmed, leading dots go ("Untitled" when nothing is left), and the result is cut to
// 255 UTF-8 bytes on a character boundary, a file name keeping room for " k" and its extension.
struct AudioCDImport {
    struct PlannedTrack {
        QString sourcePath;
        qint64 sizeInBytes = 0;
        QString fileName;
        AudioTrackTags tags;
        friend bool operator==(const PlannedTrack&, const PlannedTrack&) = default;
    };

    static inline const QString unknownArtist = QStringLiteral("Unknown Artist");
    static inline const QString untitled = QStringLiteral("Untitled");
    // The longest file-name component in bytes, and the room a file name keeps for " k" (up to 9999).
    static constexpr int maximumComponentBytes = 255;
    static constexpr int counterRoomBytes = 5;

    AudioCDVolume volume;
    AudioCDInfo info;
    AudioFileFormat format = AudioFileFormat::aac;
    QString destinationFolderPath;
    bool usesArtistAndAlbumFolders = true;
    // None: every track.
    std::optional<QSet<int>> trackNumbers;

    [[nodiscard]] QList<AudioCDVolume::Track> selectedTracks() const;
    // The single track's title, else the album's (or the CD's name).
    [[nodiscard]] QString subject() const;
    [[nodiscard]] QString trackFolderPath() const;
    [[nodiscard]] QList<PlannedTrack> plannedTracks() const;
    // The queue's job of this import.
    [[nodiscard]] CustomTransfer customTransfer() const;
    // Adds the job to the shared queue. Main thread.
    void start() const;

    // One safe component of at most maxBytes UTF-8 bytes.
    [[nodiscard]] static QString safeFileName(const QString& text, int maxBytes = maximumComponentBytes);
    // The first of name, "base 2.ext", "base 3.ext" ... that nothing in the folder uses.
    [[nodiscard]] static QString uniqueFilePath(const QString& fileName, const QString& folderPath);
    // The job's operation: makes the folder (with its parents), then encodes the tracks in order, each at the
    // first free name (the next one when a file appears there meanwhile). The first failure ends it with its
    // error; cancellation ends it between buffers. Finished tracks stay; an unfinished one leaves nothing.
    static void importTracks(const QList<PlannedTrack>& tracks, const QString& folderPath,
                             AudioFileFormat format, const CustomTransfer::ProgressReporter& reportProgress);
    // Makes the folder and its missing parents; throws FileSystemProviderError.
    static void makeFolder(const QString& folderPath);
};

} // namespace Pallesk
