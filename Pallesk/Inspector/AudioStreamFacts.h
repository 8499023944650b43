#pragma once

#include <optional>

namespace Pallesk {

// What an audio file's own headers say of its one audio stream (AudioStreamHeaders reads them): the facts
// that a container-level open leaves out for these formats. Each is absent when the headers do not give it.
struct AudioStreamFacts {
    std::optional<double> durationInSeconds;
    std::optional<double> sampleRate;
    std::optional<int> channelCount;
    // The stream's own rate where its header names one (a constant bit rate, a nominal rate), else the
    // average over the audio data (tags, pictures and padding left out).
    std::optional<double> bitsPerSecond;
    // MPEG audio only: the layer (1 to 3) of its frames; the demuxer names every layer MP3 until it parses
    // them.
    std::optional<int> mpegAudioLayer;

    friend bool operator==(const AudioStreamFacts&, const AudioStreamFacts&) = default;
};

} // namespace Pallesk
