#pragma once

#include <QString>

namespace Pallesk {

// One finished copy or move.
struct FileMove {
    QString sourcePath;
    QString destinationPath;

    friend bool operator==(const FileMove&, const FileMove&) = default;
};

} // namespace Pallesk
