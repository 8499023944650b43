#pragma once

#include "DVDTitle.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// What the inspector shows of a DVD-Video folder (one holding VIDEO_TS/VIDEO_TS.IFO).
struct DVDDisc {
    int titleCount = 0;
    std::optional<DVDTitle> mainFeature;
    QList<DVDTitle> extras;

    // Whether the folder holds a DVD-Video structure: VIDEO_TS with its VIDEO_TS.IFO. Blocking.
    [[nodiscard]] static bool containsVideoTS(const QString& folderPath);
    // Reads the disc's titles at rootPath. The title reader is not built yet: no disc is read. Blocking.
    [[nodiscard]] static std::optional<DVDDisc> read(const QString& rootPath);

    friend bool operator==(const DVDDisc&, const DVDDisc&) = default;
};

} // namespace Pallesk
