#include "AudioStreamHeaders.h"

#include "AudioHeaderBytes.h"

#include <algorithm>

// Ogg: the first page's first packet names the codec of the first logical stream (Vorbis, Opus, FLAC or
// Speex) with its channels and sample rate; the granule position of that stream's last page, found by
// searching back from the end, counts its samples. Opus counts at 48 kHz and starts after its pre-skip.
namespace Pallesk::AudioStreamHeaders {

namespace {

constexpr int pageHeaderLength = 27;
// The longest page header: 27 bytes and 255 lacing values.
constexpr int longestPageHeader = pageHeaderLength + 255;
// Every page is shorter than this, so the last one starts inside the last 64 KiB of a well-formed stream;
// the search goes on further back, chunk by chunk, up to 1 MiB (another stream's pages may come last).
constexpr qint64 searchChunk = 64 * 1024;
constexpr qint64 searchedBytes = 1024 * 1024;
// Header pages (comments, a cover picture, codebooks) before the first page of audio.
constexpr int maximumHeaderPages = 512;
constexpr quint64 noGranule = ~quint64(0);

struct Page {
    quint8 flags = 0;
    quint64 granule = 0;
    quint32 serial = 0;
    qint64 headerLength = 0;
    qint64 bodyLength = 0;
};

std::optional<Page> pageAt(const AudioHeaderBytes& bytes, qint64 offset)
{
    if (!bytes.matches(offset, "OggS") || bytes.u8(offset + 4) != 0)
        return std::nullopt;
    const auto flags = bytes.u8(offset + 5);
    const auto granule = bytes.le64(offset + 6);
    const auto serial = bytes.le32(offset + 14);
    const auto segments = bytes.u8(offset + 26);
    if (!flags || !granule || !serial || !segments || !bytes.contains(offset + pageHeaderLength, *segments))
        return std::nullopt;
    Page page{*flags, *granule, *serial, pageHeaderLength + *segments, 0};
    for (int i = 0; i < *segments; ++i)
        page.bodyLength += *bytes.u8(offset + pageHeaderLength + i);
    return page;
}

std::optional<Page> pageAt(QIODevice& device, qint64 offset)
{
    const QByteArray header = AudioHeaderBytes::read(device, offset, longestPageHeader);
    return pageAt(AudioHeaderBytes(header), 0);
}

struct Stream {
    quint32 serial = 0;
    double granuleRate = 0;
    quint64 preSkip = 0;
    AudioStreamFacts facts;
};

// The codec's identification packet at the start of the first page's body.
std::optional<Stream> identify(const AudioHeaderBytes& packet, quint32 serial)
{
    Stream stream;
    stream.serial = serial;
    if (packet.matches(0, "\x01vorbis")) {
        const auto channels = packet.u8(11);
        const auto rate = packet.le32(12);
        const auto nominal = packet.le32(20);
        if (!channels || *channels == 0 || !rate || *rate == 0 || *rate > 0x7FFFFFFFu)
            return std::nullopt;
        stream.granuleRate = *rate;
        stream.facts.channelCount = *channels;
        stream.facts.sampleRate = *rate;
        if (nominal && *nominal > 0 && *nominal < 0x80000000u)
            stream.facts.bitsPerSecond = *nominal;
        return stream;
    }
    if (packet.matches(0, "OpusHead")) {
        const auto channels = packet.u8(9);
        const auto preSkip = packet.le16(10);
        if (!channels || *channels == 0 || !preSkip)
            return std::nullopt;
        // Opus always decodes (and counts granules) at 48 kHz, whatever rate its input had.
        stream.granuleRate = 48000;
        stream.preSkip = *preSkip;
        stream.facts.channelCount = *channels;
        stream.facts.sampleRate = 48000;
        return stream;
    }
    // FLAC in Ogg: 0x7F "FLAC", its version and header count, "fLaC", then the STREAMINFO block.
    if (packet.matches(0, "\x7f"
                          "FLAC") &&
        packet.matches(9, "fLaC")) {
        const auto rateAndChannels = packet.be32(27);
        if (!rateAndChannels || (*rateAndChannels >> 12) == 0)
            return std::nullopt;
        stream.granuleRate = *rateAndChannels >> 12;
        stream.facts.sampleRate = stream.granuleRate;
        stream.facts.channelCount = int((*rateAndChannels >> 9) & 7) + 1;
        return stream;
    }
    if (packet.matches(0, "Speex   ")) {
        const auto rate = packet.le32(36);
        const auto channels = packet.le32(48);
        if (!rate || *rate == 0 || *rate > 0x7FFFFFFFu || !channels || *channels == 0)
            return std::nullopt;
        stream.granuleRate = *rate;
        stream.facts.sampleRate = *rate;
        stream.facts.channelCount = int(std::min<quint32>(*channels, 255));
        return stream;
    }
    return std::nullopt;
}

// The granule position of the stream's last page that has one, searched back from the end of the device.
std::optional<quint64> lastGranule(QIODevice& device, quint32 serial)
{
    const qint64 size = device.size();
    for (qint64 end = size; end > 0 && size - end < searchedBytes; end -= searchChunk) {
        const qint64 start = std::max<qint64>(0, end - searchChunk);
        // The chunk runs on past its end by a page header, so a page that starts near the end is whole.
        const QByteArray chunk = AudioHeaderBytes::read(device, start, end - start + longestPageHeader);
        const AudioHeaderBytes bytes(chunk);
        for (qint64 offset = chunk.lastIndexOf("OggS", end - start - 1); offset >= 0;
             offset = offset > 0 ? chunk.lastIndexOf("OggS", offset - 1) : -1) {
            const auto page = pageAt(bytes, offset);
            if (!page || page->serial != serial || page->granule == noGranule)
                continue;
            if (start + offset + page->headerLength + page->bodyLength > size)
                continue;
            return page->granule;
        }
    }
    return std::nullopt;
}

// Where the stream's audio starts: after the pages of its headers, which carry no granule position.
std::optional<qint64> firstAudioPage(QIODevice& device, quint32 serial)
{
    qint64 offset = 0;
    for (int i = 0; i < maximumHeaderPages; ++i) {
        const auto page = pageAt(device, offset);
        if (!page)
            return std::nullopt;
        if (page->serial == serial && page->granule != 0 && page->granule != noGranule)
            return offset;
        offset += page->headerLength + page->bodyLength;
    }
    return std::nullopt;
}

} // namespace

AudioStreamFacts readOgg(QIODevice& device)
{
    const QByteArray head = AudioHeaderBytes::read(device, 0, longestPageHeader + 64);
    const AudioHeaderBytes headBytes(head);
    const auto firstPage = pageAt(headBytes, 0);
    if (!firstPage || !(firstPage->flags & 0x02))
        return {};
    const QByteArray packet =
        AudioHeaderBytes::read(device, firstPage->headerLength, std::min<qint64>(firstPage->bodyLength, 64));
    auto stream = identify(AudioHeaderBytes(packet), firstPage->serial);
    if (!stream)
        return {};
    AudioStreamFacts facts = stream->facts;
    const auto granule = lastGranule(device, stream->serial);
    if (!granule || *granule <= stream->preSkip || *granule >= (quint64(1) << 62))
        return facts;
    const double duration = double(*granule - stream->preSkip) / stream->granuleRate;
    facts.durationInSeconds = duration;
    if (!facts.bitsPerSecond) {
        if (const auto audioStart = firstAudioPage(device, stream->serial))
            facts.bitsPerSecond = double(device.size() - *audioStart) * 8 / duration;
    }
    return facts;
}

} // namespace Pallesk::AudioStreamHeaders
