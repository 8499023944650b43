#include "AudioStreamHeaders.h"

#include "AudioHeaderBytes.h"

#include <algorithm>

// WAV: the RIFF chunks ("RIFF", "RF64" and "BW64" in little-endian order, "RIFX" in big-endian) are walked by
// their headers up to the "fmt " and "data" chunks; nothing else is read. The duration is the data's length
// at the format's byte rate, or, for a compressed format, the sample count of its "fact" chunk. RF64 gives
// the sizes over 4 GiB in its "ds64" chunk; a data size that the file cannot hold (a recording cut short, or
// one written as it came) counts the bytes that are there.
namespace Pallesk::AudioStreamHeaders {

namespace {

constexpr int chunkHeaderLength = 8;
constexpr int maximumChunks = 1024;
constexpr quint16 pcmFormat = 1;
constexpr quint16 floatFormat = 3;
constexpr quint16 aLawFormat = 6;
constexpr quint16 muLawFormat = 7;
constexpr quint16 extensibleFormat = 0xFFFE;

struct WaveFormat {
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
};

std::optional<WaveFormat> formatChunk(const AudioHeaderBytes& bytes, bool bigEndian)
{
    const auto tag = bytes.u16(0, bigEndian);
    const auto channels = bytes.u16(2, bigEndian);
    const auto sampleRate = bytes.u32(4, bigEndian);
    const auto byteRate = bytes.u32(8, bigEndian);
    const auto blockAlign = bytes.u16(12, bigEndian);
    if (!tag || !channels || !sampleRate || !byteRate || !blockAlign)
        return std::nullopt;
    WaveFormat format{*tag, *channels, *sampleRate, *byteRate};
    // A header that leaves the byte rate out still has the frames' size.
    if (format.byteRate == 0)
        format.byteRate = quint32(std::min<quint64>(quint64(*sampleRate) * *blockAlign, 0xFFFFFFFFu));
    // The extensible format names its own in the first two bytes of its sub-format GUID.
    if (format.tag == extensibleFormat)
        format.tag = bytes.u16(24, bigEndian).value_or(0);
    return format;
}

bool isUncompressed(quint16 tag)
{
    return tag == pcmFormat || tag == floatFormat || tag == aLawFormat || tag == muLawFormat;
}

// What the chunk walk found.
struct WaveChunks {
    std::optional<WaveFormat> format;
    std::optional<qint64> dataSize;
    std::optional<quint64> sampleCount;
};

struct RiffForm {
    bool bigEndian = false;
    bool is64 = false;
};

// Walks the chunks after the 12-byte RIFF header up to the "fmt " and "data" chunks.
WaveChunks walkChunks(QIODevice& device, RiffForm form)
{
    const qint64 size = device.size();
    WaveChunks found;
    std::optional<quint64> ds64DataSize;
    std::optional<quint64> ds64Samples;
    qint64 offset = 12;
    for (int i = 0;
         i < maximumChunks && !(found.format && found.dataSize) && offset + chunkHeaderLength <= size; ++i) {
        const QByteArray header = AudioHeaderBytes::read(device, offset, chunkHeaderLength);
        const AudioHeaderBytes chunk(header);
        const auto length = chunk.u32(4, form.bigEndian);
        if (!length)
            break;
        const qint64 body = offset + chunkHeaderLength;
        offset = body + qint64(*length) + (*length & 1);
        if (chunk.matches(0, "fmt ")) {
            const QByteArray fields = AudioHeaderBytes::read(device, body, std::min<qint64>(*length, 40));
            found.format = formatChunk(AudioHeaderBytes(fields), form.bigEndian);
            if (!found.format)
                return {};
        } else if (chunk.matches(0, "fact")) {
            found.sampleCount =
                AudioHeaderBytes(AudioHeaderBytes::read(device, body, 4)).u32(0, form.bigEndian);
        } else if (chunk.matches(0, "ds64") && form.is64) {
            const QByteArray sizes = AudioHeaderBytes::read(device, body, 24);
            ds64DataSize = AudioHeaderBytes(sizes).le64(8);
            ds64Samples = AudioHeaderBytes(sizes).le64(16);
        } else if (chunk.matches(0, "data")) {
            quint64 claimed = *length;
            if (form.is64 && *length == 0xFFFFFFFFu && ds64DataSize)
                claimed = *ds64DataSize;
            const qint64 there = size - body;
            found.dataSize = claimed == 0 || claimed > quint64(there) ? there : qint64(claimed);
            // The data usually comes last; a "fmt " after it is found by passing over it.
            offset = body + *found.dataSize + (*found.dataSize & 1);
        }
    }
    if (form.is64 && found.sampleCount == 0xFFFFFFFFu)
        found.sampleCount = ds64Samples;
    return found;
}

} // namespace

AudioStreamFacts readWave(QIODevice& device)
{
    const QByteArray head = AudioHeaderBytes::read(device, 0, 12);
    const AudioHeaderBytes headBytes(head);
    RiffForm form;
    form.bigEndian = headBytes.matches(0, "RIFX");
    form.is64 = headBytes.matches(0, "RF64") || headBytes.matches(0, "BW64");
    if (!headBytes.matches(8, "WAVE") || !(form.bigEndian || form.is64 || headBytes.matches(0, "RIFF")))
        return {};
    const WaveChunks chunks = walkChunks(device, form);
    const auto& format = chunks.format;
    if (!format || format->channels == 0 || format->sampleRate == 0)
        return {};
    AudioStreamFacts facts;
    facts.channelCount = format->channels;
    facts.sampleRate = format->sampleRate;
    if (format->byteRate > 0)
        facts.bitsPerSecond = double(format->byteRate) * 8;
    if (!chunks.dataSize)
        return facts;
    if (!isUncompressed(format->tag) && chunks.sampleCount > 0u)
        facts.durationInSeconds = double(*chunks.sampleCount) / format->sampleRate;
    else if (format->byteRate > 0)
        facts.durationInSeconds = double(*chunks.dataSize) / format->byteRate;
    return facts;
}

} // namespace Pallesk::AudioStreamHeaders
