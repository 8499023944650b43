// Fuzz target over the media facts of files that are not Matroska: any bytes, read through libavformat's
// demuxers over an in-memory device, must end in facts or none, never a crash or a hang, and never open
// anything but the device. The seed corpus (media-corpus/: mp4, mov and m4a files from ffmpeg, truncated and
// with a lying box size, and short MP3, FLAC, Ogg, WAV and AIFF files, whose stream headers are read too)
// replays as a plain test on every run.
#include "MediaAssetReader.h"
#include "MediaInfo.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    if (const auto asset = Pallesk::MediaAssetReader::read(device, QStringLiteral("input.mp4"))) {
        if (const auto info = Pallesk::MediaInfo::fromAsset(*asset)) {
            volatile double sink = info->durationInSeconds;
            for (const auto& track : info->videoTracks)
                sink = sink + track.codec.size() + track.resolution.value_or(QSizeF()).width();
        }
    }
    return 0;
}
