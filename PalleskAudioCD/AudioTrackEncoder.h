#pragma once

#include "AudioFileFormat.h"
#include "AudioTrackTags.h"

#include <QString>

#include <functional>

namespace Pallesk {

// Turns one CD track file into an imported track: FFmpeg decodes the source to 16-bit interleaved PCM at its
// own rate and channels, in buffers of 32768 frames, and encodes it as AAC at 256,000 bit/s or Apple Lossless
// in an m4a (the "ipod" muxer), as FLAC, or writes it as a 16-bit WAV; all with FFmpeg's bitexact flags (no
// encoder tag). Then the tags go in: MP4TagWriter for m4a, FLACTagWriter for FLAC, none for WAV.
//
// The destination is created exclusively: when something exists at its name, FileSystemProviderError
// alreadyExists is thrown, the existing file is left alone and the caller takes another name. Any other
// failure, and cancellation of the calling job (checked before the first buffer and after every one), removes
// what was written (the destination and any hidden copy) and passes the first error on:
// AudioCDError::encodingFailed with the track's number and title and FFmpeg's error code, a tag writer's
// error, or
// CancellationError. Blocking: runs on the calling job's thread, never the main thread.
class AudioTrackEncoder {
public:
    static constexpr int framesPerBuffer = 32768;
    static constexpr int aacBitRate = 256000;

    // progress gets frames done over the source's frames (capped at 1; 0 when the source states no length)
    // after every buffer, on the calling thread.
    static void encodeAndTag(const QString& source, const QString& destination, AudioFileFormat format,
                             const AudioTrackTags& tags, const std::function<void(double)>& progress);

    // The conversion alone, into the destination created exclusively; the caller removes it on failure once
    // createdDestination says it was made.
    static void encode(const QString& source, const QString& destination, AudioFileFormat format,
                       int trackNumber, const QString& trackTitle,
                       const std::function<void(double)>& progress, bool* createdDestination = nullptr);
};

} // namespace Pallesk
