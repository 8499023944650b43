/*
 * Passes the device to the reader for the format the caller names; the bytes are not inspected
 * here to find out which format it is.
 */
#include "AudioStreamHeaders.h"

namespace Pallesk::AudioStreamHeaders {

AudioStreamFacts read(QIODevice& device, Format format)
{
    switch (format) {
    case Format::mpegAudio:
        return readMpegAudio(device);
    case Format::flac:
        return readFlac(device);
    case Format::ogg:
        return readOgg(device);
    case Format::wave:
        return readWave(device);
    case Format::aiff:
        return readAiff(device);
    }
    return {};
}

} // namespace Pallesk::AudioStreamHeaders
