#pragma once

#include "FileItem.h"

#include <QString>

namespace Pallesk {

// The answers to a name clash.
enum class ConflictResolution { keepBoth, replace, skip, stop };

// The question asked when the destination name of an item is already taken.
struct TransferConflict {
    FileItem sourceItem;
    FileItem existingItem;
    // The path both would occupy.
    QString destinationPath;

    friend bool operator==(const TransferConflict&, const TransferConflict&) = default;
};

} // namespace Pallesk
