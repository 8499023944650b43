#pragma once

#include "BluRayPlaylist.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// What the inspector shows of a Blu-ray disc folder (one holding BDMV/index.bdmv).
struct BluRayDisc {
    std::optional<QString> title;
    bool isUltraHD = false;
    // Pictures of the disc's own metadata, best first.
    QStringList artworkPaths;
    std::optional<BluRayPlaylist> mainFeature;
    // In disc order.
    QList<BluRayPlaylist> extras;

    // Whether the folder holds BDMV/index.bdmv. Blocking (reads the folder): off the main thread.
    [[nodiscard]] static bool containsBDMV(const QString& folderPath);
    // Reads the disc at rootPath, choosing its metadata in the first of the languages that it has. The
    // playlist reader is not built yet: no disc is read. Blocking.
    [[nodiscard]] static std::optional<BluRayDisc> read(const QString& rootPath,
                                                        const QStringList& preferredLanguageCodes);

    friend bool operator==(const BluRayDisc&, const BluRayDisc&) = default;
};

} // namespace Pallesk
