#include "AudioStreamHeaders.h"

#include "AudioHeaderBytes.h"
#include "AudioTagSpans.h"

// FLAC: "fLaC" (after any ID3v2 tags), then metadata blocks, STREAMINFO first with the sample rate, the
// channels and the total sample count. The other blocks (comments, pictures, padding) are passed by their
// lengths to find where the frames start, so the bit rate is the frames' alone.
namespace Pallesk::AudioStreamHeaders {

namespace {

constexpr int blockHeaderLength = 4;
constexpr int streamInfoLength = 34;
// Well beyond what encoders write; a chain of empty blocks stops here.
constexpr int maximumBlocks = 1024;

// The offset after the last metadata block, the blocks starting at `offset`.
std::optional<qint64> afterMetadata(QIODevice& device, qint64 offset)
{
    for (int i = 0; i < maximumBlocks; ++i) {
        const QByteArray header = AudioHeaderBytes::read(device, offset, blockHeaderLength);
        const AudioHeaderBytes bytes(header);
        const auto type = bytes.u8(0);
        const auto length = bytes.be24(1);
        if (!type || !length)
            return std::nullopt;
        offset += blockHeaderLength + *length;
        if (*type & 0x80)
            return offset;
    }
    return std::nullopt;
}

} // namespace

AudioStreamFacts readFlac(QIODevice& device)
{
    const qint64 start = AudioTagSpans::afterID3v2Tags(device, 0);
    const QByteArray head = AudioHeaderBytes::read(device, start, 4 + blockHeaderLength + streamInfoLength);
    const AudioHeaderBytes bytes(head);
    const auto type = bytes.u8(4);
    const auto infoLength = bytes.be24(5);
    if (!bytes.matches(0, "fLaC") || !type || (*type & 0x7F) != 0 || !infoLength ||
        *infoLength < streamInfoLength)
        return {};
    // After the block and frame sizes: 20 bits of sample rate, 3 of channels less one, 5 of bits per sample
    // less one and 36 of the total samples.
    const qint64 info = 4 + blockHeaderLength;
    const auto packed = bytes.be64(info + 10);
    if (!packed)
        return {};
    AudioStreamFacts facts;
    const auto sampleRate = quint32(*packed >> 44);
    const quint64 samples = *packed & ((quint64(1) << 36) - 1);
    facts.channelCount = int((*packed >> 41) & 7) + 1;
    if (sampleRate == 0)
        return facts;
    facts.sampleRate = sampleRate;
    // A total of 0 means that the encoder did not know it (a stream written as it came).
    if (samples == 0)
        return facts;
    const double duration = double(samples) / sampleRate;
    facts.durationInSeconds = duration;
    if (const auto frames = afterMetadata(device, start + 4)) {
        const qint64 end = AudioTagSpans::beforeTrailingTags(device, *frames);
        if (end > *frames)
            facts.bitsPerSecond = double(end - *frames) * 8 / duration;
    }
    return facts;
}

} // namespace Pallesk::AudioStreamHeaders
