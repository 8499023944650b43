/*
 * Turns the running totals into fractions for display, guarding each division against a zero
 * total.
 */
#include "TransferProgress.h"

#include <algorithm>

namespace Pallesk {

double TransferProgress::fractionCompleted() const
{
    // 50 of 200 bytes give 0.25; 250 of 200 are capped at 1.
    if (totalBytes > 0)
        return std::min(1.0, double(completedBytes) / double(totalBytes));
    if (totalItems > 0)
        return double(completedItems) / double(totalItems);
    return 0;
}

std::optional<double> TransferProgress::arrivingItemFraction() const
{
    if (!arrivingItemPath || arrivingItemTotalBytes <= 0)
        return std::nullopt;
    return std::min(1.0, double(arrivingItemCompletedBytes) / double(arrivingItemTotalBytes));
}

} // namespace Pallesk
