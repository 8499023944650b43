#pragma once

#include "BluRayPlaylist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// What the inspector shows of a Blu-ray disc folder (one holding BDMV/index.bdmv). Only control files are
// read: index.bdmv, the .mpls playlists, one metadata XML file, and the names and sizes of the stream files.
struct BluRayDisc {
    // From the disc's metadata, trimmed; none without a usable metadata file or title.
    std::optional<QString> title;
    // index.bdmv's version is "0300".
    bool isUltraHD = false;
    // The disc's thumbnail pictures that exist inside BDMV/META/DL, largest file first.
    QStringList artworkPaths;
    // The playlist that references the most stream bytes (of its distinct clips), then the longest, then
    // the first in name order.
    std::optional<BluRayPlaylist> mainFeature;
    // Playlists of 60 s or more without repeated clips, one per clip list, not the main feature's; at most
    // 20, in name order.
    QList<BluRayPlaylist> extras;

    // Whether the folder holds BDMV/index.bdmv. Blocking (reads the folder): off the main thread.
    [[nodiscard]] static bool containsBDMV(const QString& folderPath);
    // Reads the disc at rootPath (the folder holding BDMV), choosing its metadata in the first of the
    // languages (three-letter codes) that it has. None when index.bdmv is missing, unreadable or shorter
    // than 8 bytes; every other fault only leaves facts out. Blocking.
    [[nodiscard]] static std::optional<BluRayDisc> read(const QString& rootPath,
                                                        const QStringList& preferredLanguageCodes);

    // The readable playlists of a PLAYLIST folder, in plain name order.
    [[nodiscard]] static QList<BluRayPlaylist> readPlaylists(const QString& folderPath);
    // The sizes of a STREAM folder's entries by name without extension (the larger of two alike).
    [[nodiscard]] static QHash<QString, qint64> clipSizes(const QString& folderPath);
    [[nodiscard]] static std::optional<BluRayPlaylist>
    chooseMainFeature(const QList<BluRayPlaylist>& playlists, const QHash<QString, qint64>& clipSizes);
    [[nodiscard]] static QList<BluRayPlaylist> chooseExtras(const QList<BluRayPlaylist>& playlists,
                                                            const std::optional<BluRayPlaylist>& mainFeature);

    friend bool operator==(const BluRayDisc&, const BluRayDisc&) = default;
};

} // namespace Pallesk
