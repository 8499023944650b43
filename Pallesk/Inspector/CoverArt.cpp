#include "CoverArt.h"

#include "VideoFrameReader.h"

namespace Pallesk {

std::optional<QImage> loadCoverArt(const QString& path, int maxSide)
{
    return VideoFrameReader::picture(path, maxSide);
}

} // namespace Pallesk
