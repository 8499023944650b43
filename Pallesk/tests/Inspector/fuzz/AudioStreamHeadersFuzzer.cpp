// Fuzz target over the audio stream headers: the first byte picks the format (MPEG audio, FLAC, Ogg, WAV or
// AIFF), the rest is the file. Any bytes must end in facts or none, never a crash, a hang or a read outside
// them, and what is given must be sane (finite, positive). The seed corpus (audio-corpus/: short files of
// each format from ffmpeg, one with the tags around the audio and a few cut or lying ones) replays as a
// plain test on every run.
#include "AudioStreamHeaders.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void checkSane(const std::optional<double>& value)
{
    if (value && !(std::isfinite(*value) && *value >= 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Pallesk::AudioStreamHeaders::Format;
    if (size < 1)
        return 0;
    static constexpr Format formats[] = {Format::mpegAudio, Format::flac, Format::ogg, Format::wave,
                                         Format::aiff};
    const Format format = formats[data[0] % 5];
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const auto facts = Pallesk::AudioStreamHeaders::read(device, format);
    checkSane(facts.durationInSeconds);
    checkSane(facts.sampleRate);
    checkSane(facts.bitsPerSecond);
    if (facts.channelCount && *facts.channelCount <= 0)
        std::abort();
    return 0;
}
