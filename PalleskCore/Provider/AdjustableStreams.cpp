/*
 * Keeps the stream count, set directly or taken from a saved setting, between 1 and
 * maximumStreams.
 */
#include "AdjustableStreams.h"

#include <algorithm>

namespace Pallesk {

void AdjustableStreams::setStreamLimit(size_t streams)
{
    m_streams = std::clamp<size_t>(streams, 1, maximumStreams);
}

size_t AdjustableStreams::streamsForSetting(std::optional<int> setting)
{
    if (!setting)
        return defaultStreams;
    // Raised to 1 before the cast: -1 as size_t would wrap to a huge number and clamp to 16.
    return std::clamp<size_t>(size_t(std::max(*setting, 1)), 1, maximumStreams);
}

} // namespace Pallesk
