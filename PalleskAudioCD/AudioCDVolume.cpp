#include "AudioCDVolume.h"

namespace Pallesk {

double AudioCDVolume::durationInSeconds() const
{
    double total = 0;
    for (const auto& track : tracks)
        total += tableOfContents.durationOfTrack(track.number).value_or(0);
    return total;
}

std::optional<AudioCDVolume> AudioCDVolume::make(const QString&)
{
    return std::nullopt;
}

} // namespace Pallesk
