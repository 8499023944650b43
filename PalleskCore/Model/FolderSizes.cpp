/*
 * Adds up the entries afresh on each call, so the totals follow the list and are zero without
 * entries.
 */
#include "FolderSizes.h"

namespace Pallesk {

qint64 FolderSizes::totalSizeInBytes() const
{
    qint64 total = 0;
    for (const auto& entry : entries)
        total += entry.sizeInBytes;
    return total;
}

int FolderSizes::unreadableFolderCount() const
{
    int count = 0;
    for (const auto& entry : entries)
        count += entry.unreadableFolderCount;
    return count;
}

} // namespace Pallesk
