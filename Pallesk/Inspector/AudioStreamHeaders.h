#pragma once

#include "AudioStreamFacts.h"

#include <QIODevice>

namespace Pallesk {

// The facts of MPEG audio (MP3), FLAC, Ogg (Vorbis, Opus, FLAC, Speex), WAV and AIFF files, read from each
// format's own headers and nothing decoded: the MPEG frame headers with their Xing, Info or VBRI tag (or,
// without one, the frames of the first 128 KiB), FLAC's STREAMINFO and its metadata blocks' lengths, Ogg's
// first packet and its last page's granule position, the WAV and AIFF chunk headers. Tags before the audio
// (ID3v2) and after it (APEv2, ID3v1) are skipped by their sizes and never read. Each read is bounded (a few
// small reads of the device, at most 128 KiB for MP3 without a tag and 1 MiB searched for Ogg's last page),
// so a file's length costs nothing; bytes that are not the format give no facts, never an error.
//
// `device` is open for reading and seekable; its position is left anywhere.
namespace AudioStreamHeaders {

enum class Format { mpegAudio, flac, ogg, wave, aiff };

[[nodiscard]] AudioStreamFacts read(QIODevice& device, Format format);

[[nodiscard]] AudioStreamFacts readMpegAudio(QIODevice& device);
[[nodiscard]] AudioStreamFacts readFlac(QIODevice& device);
[[nodiscard]] AudioStreamFacts readOgg(QIODevice& device);
[[nodiscard]] AudioStreamFacts readWave(QIODevice& device);
[[nodiscard]] AudioStreamFacts readAiff(QIODevice& device);

} // namespace AudioStreamHeaders

} // namespace Pallesk
