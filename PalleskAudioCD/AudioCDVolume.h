#pragma once

#include "AudioCDTableOfContents.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// A mounted audio CD: its root folder, name, table of contents and track files. Linux has no audio-CD file
// system, so a CD is one of two folders:
// - a folder whose root holds ".TOC.plist" (the table of contents) and one audio file per track, named with
//   the track number first ("1 Audio Track.aiff", "02.aiff");
// - the desktop's GVfs folder "$XDG_RUNTIME_DIR/gvfs/cdda:host=DEV", whose "Track N.wav" files are the
//   tracks; the table of contents comes from the drive /dev/DEV through libcdio (AudioCDDrive).
// Reading blocks (a drive's table of contents can take seconds): callers on the main thread go through
// AudioCDVolumes, which reads on workers and caches.
struct AudioCDVolume {
    struct Track {
        int number = 0;
        QString title;
        QString path;
        // 0 when the size cannot be read.
        qint64 sizeInBytes = 0;
        friend bool operator==(const Track&, const Track&) = default;
    };

    QString rootPath;
    QString name;
    AudioCDTableOfContents tableOfContents;
    // Ascending by number; equal numbers keep the folder's order.
    QList<Track> tracks;

    // The sum of the tracks' durations (numbers the table of contents lacks count nothing).
    [[nodiscard]] double durationInSeconds() const;

    // The CD whose root is rootPath; none when the folder is no CD or its table of contents does not decode.
    // A CD without track files has no tracks. Blocking.
    [[nodiscard]] static std::optional<AudioCDVolume> make(const QString& rootPath);
    // The CD that holds path (the root included): the GVfs cdda folder the path is in, else the nearest
    // folder at or above it, up to the mount point holding it, with a ".TOC.plist". Blocking.
    [[nodiscard]] static std::optional<AudioCDVolume> containing(const QString& path);
    // The first CD found: the GVfs cdda folders (by name), then the local, removable mounts that hold a
    // ".TOC.plist", in the mount table's order. Blocking.
    [[nodiscard]] static std::optional<AudioCDVolume> findMounted();

    // The track files of a folder (hidden names included; a folder that cannot be listed gives none).
    [[nodiscard]] static QList<Track> listTracks(const QString& folderPath);
    // The track of one file name: the leading run of numerals is the number (ASCII digits only), the rest
    // of the base name, trimmed of spaces and tabs, the title ("Track N" when empty). Names starting with
    // "." and names without a leading number give none.
    [[nodiscard]] static std::optional<Track> makeTrack(const QString& fileName, const QString& folderPath);

    // The GVfs folder of audio CDs' drives: "$XDG_RUNTIME_DIR/gvfs" (or /run/user/UID/gvfs).
    [[nodiscard]] static QString gvfsFolder();
    // The drive's host of a GVfs cdda root ("sr0" of ".../cdda:host=sr0"); none for any other path.
    [[nodiscard]] static std::optional<QString> gvfsCDDAHost(const QString& rootPath);

    friend bool operator==(const AudioCDVolume&, const AudioCDVolume&) = default;
};

} // namespace Pallesk
