#pragma once

#include "FileMove.h"
#include "FileSystemProvider.h"

#include <QList>

#include <exception>

namespace Pallesk {

// Performs the ordered moves of a rename plan, one after the other (blocking; off the main thread). The
// first failure stops the batch; then the completed moves are undone, last first, only while some item is
// still under a temporary name (".pallesk-rename-…"), so a batch without cycles keeps its renames and a
// failed swap leaves both names as they were. A move that cannot be undone is named in the error with its
// hidden name.
struct RenameMoves {
    // The moves done and kept, in the order they ran (what one Undo takes back).
    QList<FileMove> completed;
    // The first failure; none when every move was made.
    std::exception_ptr error;

    [[nodiscard]] static RenameMoves perform(FileSystemProvider& provider, const QList<FileMove>& moves);
    [[nodiscard]] static bool isTemporaryPath(const QString& path);
};

} // namespace Pallesk
