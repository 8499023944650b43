#include "AudioCDTableOfContents.h"

namespace Pallesk {

std::optional<double> AudioCDTableOfContents::durationOfTrack(int number) const
{
    for (qsizetype index = 0; index < tracks.size(); ++index) {
        if (tracks[index].number != number)
            continue;
        const qint64 end = index + 1 < tracks.size() ? tracks[index + 1].startBlock : leadOutBlock;
        return double(end - tracks[index].startBlock) / blocksPerSecond;
    }
    return std::nullopt;
}

} // namespace Pallesk
