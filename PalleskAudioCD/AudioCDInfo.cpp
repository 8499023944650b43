/*
 * Finds a track by its number, not its list position, copying the first match.
 */
#include "AudioCDInfo.h"

namespace Pallesk {

std::optional<AudioCDRelease::Track> AudioCDRelease::track(int number) const
{
    for (const auto& track : tracks) {
        if (track.number == number)
            return track;
    }
    return std::nullopt;
}

} // namespace Pallesk
