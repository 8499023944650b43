#include "AudioStreamHeaders.h"

#include "AudioHeaderBytes.h"
#include "AudioTagSpans.h"

#include <algorithm>

// MPEG audio (layers I to III of MPEG-1, MPEG-2 and MPEG-2.5): the first frame, found after the leading tags
// and checked by the frame header that follows it, gives the sample rate and channels; its Xing or Info tag
// (written by LAME and most encoders) or VBRI tag gives the frame count, so the duration, and the stream's
// byte count. Without one, the frames of the first 128 KiB are walked: all of a stream that short, else the
// rest is estimated from their bit rate, as constant when every frame had the same.
namespace Pallesk::AudioStreamHeaders {

namespace {

constexpr qint64 firstBytes = 8 * 1024;
constexpr qint64 walkedBytes = 128 * 1024;

struct FrameHeader {
    int versionBits = 0; // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    int layer = 0;
    int bitRate = 0;
    int sampleRate = 0;
    int samplesPerFrame = 0;
    int length = 0;
    bool isMono = false;

    [[nodiscard]] bool isSameStream(const FrameHeader& other) const
    {
        return versionBits == other.versionBits && layer == other.layer && sampleRate == other.sampleRate;
    }
    // The offset of the Xing or Info tag inside the frame: after the header and the side information.
    [[nodiscard]] int xingOffset() const
    {
        if (versionBits == 3)
            return 4 + (isMono ? 17 : 32);
        return 4 + (isMono ? 9 : 17);
    }
};

std::optional<FrameHeader> frameHeader(quint32 word)
{
    if ((word & 0xFFE00000u) != 0xFFE00000u)
        return std::nullopt;
    const int versionBits = int(word >> 19) & 3;
    const int layerBits = int(word >> 17) & 3;
    const int bitRateIndex = int(word >> 12) & 15;
    const int rateIndex = int(word >> 10) & 3;
    const int padding = int(word >> 9) & 1;
    const int mode = int(word >> 6) & 3;
    const int emphasis = int(word) & 3;
    // Reserved values, and the free format, whose rate no header gives.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3 ||
        emphasis == 2)
        return std::nullopt;
    static constexpr short kilobits[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static constexpr int mpeg1Rates[3] = {44100, 48000, 32000};
    const bool isMpeg1 = versionBits == 3;
    FrameHeader header;
    header.versionBits = versionBits;
    header.layer = 4 - layerBits;
    header.bitRate = kilobits[isMpeg1 ? 0 : 1][header.layer - 1][bitRateIndex] * 1000;
    header.sampleRate = mpeg1Rates[rateIndex] >> (isMpeg1 ? 0 : versionBits == 2 ? 1 : 2);
    header.samplesPerFrame = header.layer == 1 ? 384 : (header.layer == 3 && !isMpeg1) ? 576 : 1152;
    header.length = header.layer == 1
                        ? (12 * header.bitRate / header.sampleRate + padding) * 4
                        : header.samplesPerFrame / 8 * header.bitRate / header.sampleRate + padding;
    header.isMono = mode == 3;
    return header;
}

std::optional<FrameHeader> frameHeaderAt(const AudioHeaderBytes& bytes, qint64 offset)
{
    const auto word = bytes.be32(offset);
    return word ? frameHeader(*word) : std::nullopt;
}

// The frame count and byte count of a Xing, Info or VBRI tag in the frame at `offset`; an Info tag marks a
// constant bit rate.
struct FrameCountTag {
    quint32 frames = 0;
    quint32 bytes = 0;
    bool isConstant = false;
};

std::optional<FrameCountTag> frameCountTag(const AudioHeaderBytes& bytes, qint64 offset,
                                           const FrameHeader& header)
{
    const qint64 xing = offset + header.xingOffset();
    const bool isInfo = bytes.matches(xing, "Info");
    if (isInfo || bytes.matches(xing, "Xing")) {
        const auto flags = bytes.be32(xing + 4);
        if (!flags || !(*flags & 1))
            return std::nullopt;
        FrameCountTag tag;
        tag.frames = bytes.be32(xing + 8).value_or(0);
        if (*flags & 2)
            tag.bytes = bytes.be32(xing + 12).value_or(0);
        tag.isConstant = isInfo;
        return tag;
    }
    // VBRI sits 32 bytes after the header whatever the channels: version, delay, quality, bytes, frames.
    const qint64 vbri = offset + 4 + 32;
    if (bytes.matches(vbri, "VBRI")) {
        FrameCountTag tag;
        tag.bytes = bytes.be32(vbri + 10).value_or(0);
        tag.frames = bytes.be32(vbri + 14).value_or(0);
        return tag;
    }
    return std::nullopt;
}

// The first frame of the bytes: a valid header followed by another of the same stream, or one whose frame
// ends the audio.
std::optional<qint64> firstFrame(const AudioHeaderBytes& bytes, bool reachesAudioEnd)
{
    for (qint64 offset = 0; offset + 4 <= bytes.size(); ++offset) {
        if (bytes.u8(offset) != 0xFF)
            continue;
        const auto header = frameHeaderAt(bytes, offset);
        if (!header)
            continue;
        const qint64 next = offset + header->length;
        if (next + 4 <= bytes.size()) {
            const auto following = frameHeaderAt(bytes, next);
            if (following && following->isSameStream(*header))
                return offset;
        } else if (reachesAudioEnd && next == bytes.size()) {
            return offset;
        }
    }
    return std::nullopt;
}

// The duration and bit rate from the tag's frame count: a constant rate is the frame header's, else the
// tag's byte count (or the stream's bytes) over the duration.
void addTaggedLength(AudioStreamFacts& facts, const FrameCountTag& tag, const FrameHeader& header,
                     double streamBytes)
{
    const double duration = double(tag.frames) * header.samplesPerFrame / header.sampleRate;
    facts.durationInSeconds = duration;
    if (tag.isConstant)
        facts.bitsPerSecond = header.bitRate;
    else
        facts.bitsPerSecond = (tag.bytes > 0 ? double(tag.bytes) : streamBytes) * 8 / duration;
}

// The duration and bit rate from the whole frames in the bytes from `first` on: exact when they are all of
// the stream, else the stream's bytes at their rate.
void addWalkedLength(AudioStreamFacts& facts, const AudioHeaderBytes& bytes, qint64 first,
                     const FrameHeader& header, bool holdsTheStream, double streamBytes)
{
    qint64 offset = first;
    qint64 frameBytes = 0;
    qint64 samples = 0;
    bool isConstant = true;
    while (true) {
        const auto frame = frameHeaderAt(bytes, offset);
        if (!frame || !frame->isSameStream(header) || offset + frame->length > bytes.size())
            break;
        isConstant = isConstant && frame->bitRate == header.bitRate;
        frameBytes += frame->length;
        samples += frame->samplesPerFrame;
        offset += frame->length;
    }
    if (samples == 0)
        return;
    const double averageBitRate = double(frameBytes) * 8 * header.sampleRate / double(samples);
    facts.bitsPerSecond = isConstant ? double(header.bitRate) : averageBitRate;
    if (holdsTheStream && offset == bytes.size())
        facts.durationInSeconds = double(samples) / header.sampleRate;
    else
        facts.durationInSeconds = streamBytes * 8 / *facts.bitsPerSecond;
}

} // namespace

AudioStreamFacts readMpegAudio(QIODevice& device)
{
    const qint64 audioStart = AudioTagSpans::afterID3v2Tags(device, 0);
    const qint64 audioEnd = AudioTagSpans::beforeTrailingTags(device, audioStart);
    // The first frame and its tag are nearly always in the first few KiB; the frames are walked only when
    // there is no tag.
    QByteArray head = AudioHeaderBytes::read(device, audioStart, std::min(firstBytes, audioEnd - audioStart));
    auto reachesAudioEnd = [&] { return audioStart + head.size() >= audioEnd; };
    auto first = firstFrame(AudioHeaderBytes(head), reachesAudioEnd());
    const auto readWalkedBytes = [&] {
        if (head.size() < walkedBytes && !reachesAudioEnd())
            head = AudioHeaderBytes::read(device, audioStart, std::min(walkedBytes, audioEnd - audioStart));
    };
    if (!first) {
        readWalkedBytes();
        first = firstFrame(AudioHeaderBytes(head), reachesAudioEnd());
        if (!first)
            return {};
    }
    const FrameHeader header = *frameHeaderAt(AudioHeaderBytes(head), *first);
    AudioStreamFacts facts;
    facts.sampleRate = header.sampleRate;
    facts.channelCount = header.isMono ? 1 : 2;
    facts.mpegAudioLayer = header.layer;
    const double streamBytes = double(audioEnd - audioStart - *first);

    if (const auto tag = frameCountTag(AudioHeaderBytes(head), *first, header); tag && tag->frames > 0) {
        addTaggedLength(facts, *tag, header, streamBytes);
        return facts;
    }
    readWalkedBytes();
    addWalkedLength(facts, AudioHeaderBytes(head), *first, header, reachesAudioEnd(), streamBytes);
    return facts;
}

} // namespace Pallesk::AudioStreamHeaders
