#include "CoverArt.h"

#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
#include "CoverArtLoader.h"
#else
#include "VideoFrameReader.h"
#endif

namespace Pallesk {

std::optional<QImage> loadCoverArt(const QString& path, int maxSide)
{
#ifdef PALLESK_HAS_AUDIO_CD_COMMANDS
    // A CD's looked-up cover, a FLAC picture, else the file's embedded picture.
    return CoverArtLoader::loadCoverArt(path, maxSide);
#else
    return VideoFrameReader::picture(path, maxSide);
#endif
}

} // namespace Pallesk
