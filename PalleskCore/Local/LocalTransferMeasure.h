#pragma once

#include "FileSystemProvider.h"

#include <QString>

namespace Pallesk::LocalTransferMeasure {

// What a local copy of the item carries: the sizes of everything in it that is not a folder, the data of a
// file with several hard links inside the item counted once (the copy links its other names), and one file
// per such name. Links are not followed. Checks the current job's cancellation per folder; a folder that
// cannot be read fails with its FileSystemProviderError.
[[nodiscard]] TransferMeasure measure(const QString& path);

} // namespace Pallesk::LocalTransferMeasure
