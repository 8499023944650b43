#include "AudioStreamHeaders.h"

#include "AudioHeaderBytes.h"

#include <cmath>

// AIFF and AIFF-C: the IFF chunks (big-endian sizes, each padded to an even length) are walked by their
// headers up to "COMM", which holds the channels, the sample frames, the sample size and the sample rate as
// an 80-bit extended float. An uncompressed file's bit rate follows from those; a compressed one's is left to
// its codec.
namespace Pallesk::AudioStreamHeaders {

namespace {

constexpr int chunkHeaderLength = 8;
constexpr int maximumChunks = 1024;

// The IEEE 754 80-bit extended value: a sign and 15-bit exponent, then a 64-bit mantissa with its integer
// bit.
std::optional<double> extended(const AudioHeaderBytes& bytes, qint64 offset)
{
    const auto exponent = bytes.be16(offset);
    const auto mantissa = bytes.be64(offset + 2);
    if (!exponent || !mantissa || (*exponent & 0x8000) || *exponent == 0x7FFF)
        return std::nullopt;
    return std::ldexp(double(*mantissa), int(*exponent) - 16383 - 63);
}

bool isUncompressed(QByteArrayView compression)
{
    for (const char* code :
         {"NONE", "twos", "sowt", "raw ", "in24", "in32", "fl32", "FL32", "fl64", "FL64"}) {
        if (compression == QByteArrayView(code))
            return true;
    }
    return false;
}

} // namespace

AudioStreamFacts readAiff(QIODevice& device)
{
    const QByteArray head = AudioHeaderBytes::read(device, 0, 12);
    const AudioHeaderBytes headBytes(head);
    const bool isCompressible = headBytes.matches(8, "AIFC");
    if (!headBytes.matches(0, "FORM") || !(isCompressible || headBytes.matches(8, "AIFF")))
        return {};
    const qint64 size = device.size();
    qint64 offset = 12;
    for (int i = 0; i < maximumChunks && offset + chunkHeaderLength <= size; ++i) {
        const QByteArray header = AudioHeaderBytes::read(device, offset, chunkHeaderLength);
        const AudioHeaderBytes chunk(header);
        const auto length = chunk.be32(4);
        if (!length)
            break;
        if (!chunk.matches(0, "COMM")) {
            offset += chunkHeaderLength + qint64(*length) + (*length & 1);
            continue;
        }
        const QByteArray body = AudioHeaderBytes::read(device, offset + chunkHeaderLength, 22);
        const AudioHeaderBytes common(body);
        const auto channels = common.be16(0);
        const auto frames = common.be32(2);
        const auto sampleSize = common.be16(6);
        const auto sampleRate = extended(common, 8);
        if (!channels || !frames || !sampleSize || !sampleRate || *channels == 0 || !(*sampleRate > 0) ||
            !std::isfinite(*sampleRate))
            return {};
        AudioStreamFacts facts;
        facts.channelCount = *channels;
        facts.sampleRate = *sampleRate;
        facts.durationInSeconds = double(*frames) / *sampleRate;
        const QByteArrayView compression = isCompressible && common.contains(18, 4)
                                               ? QByteArrayView(body).sliced(18, 4)
                                               : QByteArrayView("NONE");
        if (isUncompressed(compression))
            facts.bitsPerSecond = *sampleRate * *channels * *sampleSize;
        return facts;
    }
    return {};
}

} // namespace Pallesk::AudioStreamHeaders
