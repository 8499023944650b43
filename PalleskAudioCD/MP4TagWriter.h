#pragma once

#include "AudioTrackTags.h"

#include <QString>

namespace Pallesk {

// Writes the tags of an m4a track with TagLib: title, artist, album, album artist, track and disc numbers
// (trkn and disk, 8 and 6 bytes), the year and the JPEG cover when present. The tags go into a hidden
// ".UUID.m4a" copy in the same folder, which then takes the file's place by a rename, so the file is only
// replaced once the copy is complete; the audio data stay byte for byte. On failure the copy is removed and
// the file is left as it was. Blocking.
class MP4TagWriter {
public:
    // Throws AudioCDError::taggingFailed when the file cannot be tagged, or
    // FileSystemProviderError when the copy cannot be made or renamed.
    static void write(const QString& path, const AudioTrackTags& tags);
};

} // namespace Pallesk
