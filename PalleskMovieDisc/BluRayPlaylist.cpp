/*
 * Decodes the bytes of a .mpls file. parse() checks the signature and takes two section addresses
 * from the header; readPlayList() walks the play items at the first, and entryMarkCount() counts
 * chapters at the second. Each item, and the stream table within it, is read through a view of its
 * own, so offsets count from its start and can't run into the next item. Damage in the item list
 * refuses the whole playlist, while damage in the streams or marks only shortens the result.
 */
#include "BluRayPlaylist.h"

#include "DiscBytes.h"

#include <QSet>

namespace Pallesk {

namespace {

// An unknown coding type still gets a general label, so the stream stays in the list.
QString videoCodec(quint8 codingType)
{
    switch (codingType) {
    case 0x02:
        return QStringLiteral("MPEG-2");
    case 0x1B:
        return QStringLiteral("H.264");
    case 0x20:
        return QStringLiteral("H.264 MVC");
    case 0x24:
        return QStringLiteral("HEVC");
    case 0xEA:
        return QStringLiteral("VC-1");
    default:
        return QStringLiteral("Video");
    }
}

QString audioCodec(quint8 codingType)
{
    switch (codingType) {
    case 0x80:
        return QStringLiteral("LPCM");
    case 0x81:
        return QStringLiteral("Dolby Digital");
    case 0x82:
        return QStringLiteral("DTS");
    case 0x83:
        return QStringLiteral("Dolby TrueHD");
    case 0x84:
    case 0xA1:
        return QStringLiteral("Dolby Digital Plus");
    case 0x85:
        return QStringLiteral("DTS-HD High Resolution");
    case 0x86:
        return QStringLiteral("DTS-HD Master Audio");
    case 0xA2:
        return QStringLiteral("DTS-HD");
    default:
        return QStringLiteral("Audio");
    }
}

// The first slot is a filler that lets the format number serve as the index: 8 gives "2160p",
// while 0 and 9 give none.
std::optional<QString> videoResolution(int format)
{
    static const char* const names[] = {nullptr, "480i",  "576i", "480p", "1080i",
                                        "720p",  "1080p", "576p", "2160p"};
    if (format >= 1 && format <= 8)
        return QString::fromLatin1(names[format]);
    return std::nullopt;
}

struct StreamTable {
    QList<BluRayPlaylist::VideoStream> video;
    QList<BluRayPlaylist::AudioStream> audio;
    QStringList subtitles;
};

// One stream record (entry length, entry, attributes length, attributes): its attribute bytes, moving the
// cursor past it; none when the record does not fit.
std::optional<QByteArrayView> readStreamAttributes(const DiscBytes& body, qint64& cursor)
{
    const auto entryLength = body.u8(cursor);
    if (!entryLength)
        return std::nullopt;
    // With the cursor at 14 and an entry length of 9, the attributes length is at 24. If that is
    // 5, the attributes are bytes 25 to 29 and the cursor moves to 30.
    const qint64 lengthAt = cursor + 1 + *entryLength;
    const auto attributesLength = body.u8(lengthAt);
    if (!attributesLength)
        return std::nullopt;
    const auto attributes = body.bytes(lengthAt + 1, *attributesLength);
    if (!attributes)
        return std::nullopt;
    cursor = lengthAt + 1 + *attributesLength;
    return attributes;
}

// Expects the body of a play item, without its length field. Whatever can't be read ends the list
// concerned, and the streams gathered so far are returned.
StreamTable readStreamTable(const DiscBytes& item)
{
    qint64 offset = 32;
    // The bit marks an item with several angles, whose extra entries push the stream table back.
    if (item.size() > 10 && (*item.u8(10) & 0x10) != 0) {
        // The angle count and the byte after it move the table from 32 to 34, and each angle
        // beyond the first takes 10 more bytes. Three angles give 10 * 3 + 24 = 54.
        if (const auto angles = item.u8(32))
            offset = 10 * qint64(*angles) + 24;
    }
    StreamTable table;
    const auto length = item.u16(offset);
    if (!length)
        return table;
    const auto bodyBytes = item.bytes(offset + 2, *length);
    // The records start at byte 14 of the body, so a body of 14 bytes or fewer holds none.
    if (!bodyBytes || bodyBytes->size() <= 14)
        return table;
    const DiscBytes body(*bodyBytes);
    const int videoCount = body.u8(2).value_or(0);
    const int audioCount = body.u8(3).value_or(0);
    const int subtitleCount = body.u8(4).value_or(0);
    // One cursor serves all three loops, because the records follow one another without a gap. The
    // order video, audio, subtitles must stay, and no record may be skipped without reading its
    // lengths.
    qint64 cursor = 14;
    for (int i = 0; i < videoCount; ++i) {
        const auto attributes = readStreamAttributes(body, cursor);
        if (!attributes || attributes->isEmpty())
            break;
        table.video.append(BluRayPlaylist::makeVideoStream(quint8(attributes->at(0)), *attributes));
    }
    for (int i = 0; i < audioCount; ++i) {
        const auto attributes = readStreamAttributes(body, cursor);
        // The language takes bytes 2 to 4 of audio attributes, hence 5 bytes. Subtitles have it
        // one byte earlier and need only 4.
        if (!attributes || attributes->size() < 5)
            break;
        table.audio.append(
            {audioCodec(quint8(attributes->at(0))), QString::fromUtf8(attributes->sliced(2, 3))});
    }
    for (int i = 0; i < subtitleCount; ++i) {
        const auto attributes = readStreamAttributes(body, cursor);
        if (!attributes || attributes->size() < 4)
            break;
        const auto codingType = quint8(attributes->at(0));
        // A record of another type isn't listed, but the cursor has already passed it, so the next
        // one is read from the right place.
        if (codingType == 0x90 || codingType == 0x91)
            table.subtitles.append(QString::fromUtf8(attributes->sliced(1, 3)));
    }
    return table;
}

// The PlayList section at start: false when it is truncated or malformed.
bool readPlayList(const DiscBytes& data, qint64 start, BluRayPlaylist& playlist)
{
    const auto itemCount = data.u16(start + 6);
    if (!itemCount)
        return false;
    // The item count is at +6; the two bytes after it aren't used, and the first item begins at
    // +10.
    qint64 cursor = start + 10;
    for (int item = 0; item < *itemCount; ++item) {
        const auto length = data.u16(cursor);
        if (!length)
            return false;
        const auto bodyBytes = data.bytes(cursor + 2, *length);
        // The clip name below needs 5 bytes.
        if (!bodyBytes || bodyBytes->size() <= 4)
            return false;
        const DiscBytes body(*bodyBytes);
        playlist.clipIDs.append(*body.text(0, 5));
        // IN and OUT are ticks of a 45 kHz clock. IN 27,000,000 and OUT 351,000,000 differ by
        // 324,000,000, which is 7,200 s.
        const auto in = body.u32(12);
        const auto out = body.u32(16);
        if (!in || !out)
            return false;
        // A broken item whose OUT time lies before IN would otherwise wrap to about 95,444 s.
        if (*out > *in)
            playlist.durationInSeconds += double(*out - *in) / 45000.0;
        if (item == 0) {
            auto streams = readStreamTable(body);
            playlist.videoStreams = std::move(streams.video);
            playlist.audioStreams = std::move(streams.audio);
            playlist.subtitleLanguageCodes = std::move(streams.subtitles);
        }
        // The length doesn't include its own two bytes. Stepping by it, and not by what was read,
        // also passes over the fields this code ignores.
        cursor += qint64(*length) + 2;
    }
    return true;
}

int entryMarkCount(const DiscBytes& data, qint64 start)
{
    const auto count = data.u16(start + 4);
    if (!data.reaches(start + 6) || !count)
        return 0;
    int chapters = 0;
    for (int i = 0; i < *count; ++i) {
        // Marks are 14 bytes each from +6, with the type in their second byte: the third mark's is
        // at 7 + 28 = 35. Only type 1 is a chapter. A read past the end gives none, which isn't 1,
        // so an excessive count adds nothing.
        if (data.u8(start + 7 + 14 * qint64(i)) == 1)
            ++chapters;
    }
    return chapters;
}

} // namespace

QString BluRayPlaylist::VideoStream::summary() const
{
    QStringList parts;
    if (!codec.isEmpty())
        parts.append(codec);
    if (resolution && !resolution->isEmpty())
        parts.append(*resolution);
    if (dynamicRange && !dynamicRange->isEmpty())
        parts.append(*dynamicRange);
    return parts.join(u' ');
}

bool BluRayPlaylist::hasRepeatedClips() const
{
    return QSet<QString>(clipIDs.cbegin(), clipIDs.cend()).size() != clipIDs.size();
}

// The upper half of byte 1 is the format and that of byte 2 the dynamic range. The bytes 24 81 12
// 40 (hex) give 2160p and, through bit 0x40 of the last, HDR10+. Each byte is read only if
// present.
BluRayPlaylist::VideoStream BluRayPlaylist::makeVideoStream(quint8 codingType, QByteArrayView attributes)
{
    VideoStream stream{videoCodec(codingType), std::nullopt, std::nullopt};
    if (attributes.size() >= 2)
        stream.resolution = videoResolution(quint8(attributes[1]) >> 4);
    if (attributes.size() >= 3) {
        switch (quint8(attributes[2]) >> 4) {
        case 1:
            stream.dynamicRange = attributes.size() >= 4 && (quint8(attributes[3]) & 0x40) != 0
                                      ? QStringLiteral("HDR10+")
                                      : QStringLiteral("HDR10");
            break;
        case 2:
            stream.dynamicRange = QStringLiteral("Dolby Vision");
            break;
        default:
            break;
        }
    }
    return stream;
}

std::optional<BluRayPlaylist> BluRayPlaylist::parse(QByteArrayView bytes, const QString& name)
{
    const DiscBytes data(bytes);
    const auto playListStart = data.u32(8);
    const auto markStart = data.u32(12);
    if (!data.startsWith("MPLS") || !playListStart || !markStart)
        return std::nullopt;
    BluRayPlaylist playlist;
    playlist.name = name;
    // On false the playlist may already hold some clips and a partial duration, so it is dropped
    // as a whole.
    if (!readPlayList(data, *playListStart, playlist))
        return std::nullopt;
    playlist.chapterCount = entryMarkCount(data, *markStart);
    return playlist;
}

} // namespace Pallesk
