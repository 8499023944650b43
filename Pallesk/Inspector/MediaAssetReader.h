#pragma once

#include "MediaAsset.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace Pallesk {

// Reads a file's MediaAsset through libavformat without decoding: the demuxer reads the container's headers
// (an mp4's moov, wherever it lies) with a small probe size and no stream analysis, through an I/O context
// over the given device, so the bytes read are the device's reads. Nested opens (playlists, concatenation
// lists) are refused: nothing but the device is read. For MP3, FLAC, Ogg, WAV and AIFF files, whose
// container says little without decoding, AudioStreamHeaders fills in the duration, rate, channels and bit
// rate from the stream's own headers. Blocking; cancelled through the current job's token.
namespace MediaAssetReader {

// `device` is open for reading and seekable; `fileName` helps the format probe. None when no demuxer takes
// it.
[[nodiscard]] std::optional<MediaAsset> read(QIODevice& device, const QString& fileName);

} // namespace MediaAssetReader

} // namespace Pallesk
