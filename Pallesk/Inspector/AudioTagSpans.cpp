#include "AudioTagSpans.h"

#include "AudioHeaderBytes.h"

#include <algorithm>

namespace Pallesk::AudioTagSpans {

namespace {

constexpr int id3v2HeaderLength = 10;
constexpr int id3v1Length = 128;
constexpr int apeFooterLength = 32;
// Tags seldom come more than two or three in a row; a file of nothing but tag headers stops here.
constexpr int maximumTagsInARow = 16;

// The 28-bit size of an ID3v2 header or footer: four bytes of seven bits each.
std::optional<qint64> synchsafe(const AudioHeaderBytes& bytes, qint64 offset)
{
    qint64 value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = bytes.u8(offset + i);
        if (!byte || (*byte & 0x80))
            return std::nullopt;
        value = (value << 7) | *byte;
    }
    return value;
}

// The length of an ID3v2 tag whose header or footer ("ID3" or "3DI") begins the bytes, footer included.
std::optional<qint64> id3v2Length(const AudioHeaderBytes& bytes, QByteArrayView magic)
{
    if (!bytes.matches(0, magic))
        return std::nullopt;
    const auto version = bytes.u8(3);
    const auto flags = bytes.u8(5);
    const auto size = synchsafe(bytes, 6);
    if (!version || !flags || !size || *version == 0xFF)
        return std::nullopt;
    const bool hasFooter = (*flags & 0x10) != 0;
    return id3v2HeaderLength + *size + (hasFooter ? id3v2HeaderLength : 0);
}

} // namespace

qint64 afterID3v2Tags(QIODevice& device, qint64 offset)
{
    for (int i = 0; i < maximumTagsInARow; ++i) {
        const QByteArray header = AudioHeaderBytes::read(device, offset, id3v2HeaderLength);
        const auto length = id3v2Length(AudioHeaderBytes(header), "ID3");
        if (!length)
            break;
        offset += *length;
    }
    return offset;
}

qint64 beforeTrailingTags(QIODevice& device, qint64 audioStart)
{
    qint64 end = device.size();
    for (int i = 0; i < maximumTagsInARow && end > audioStart; ++i) {
        if (end - id3v1Length >= audioStart &&
            AudioHeaderBytes(AudioHeaderBytes::read(device, end - id3v1Length, 3)).matches(0, "TAG")) {
            end -= id3v1Length;
            continue;
        }
        const QByteArray footer = end - apeFooterLength >= audioStart
                                      ? AudioHeaderBytes::read(device, end - apeFooterLength, apeFooterLength)
                                      : QByteArray();
        const AudioHeaderBytes ape(footer);
        if (ape.matches(0, "APETAGEX")) {
            // The size counts the items and the footer; a header, when flagged, comes before them.
            const auto size = ape.le32(12);
            const auto flags = ape.le32(20);
            const qint64 length =
                size && flags ? qint64(*size) + ((*flags & 0x80000000u) ? apeFooterLength : 0) : 0;
            if (length >= apeFooterLength && end - length >= audioStart) {
                end -= length;
                continue;
            }
        }
        if (end - id3v2HeaderLength >= audioStart) {
            const QByteArray id3Footer =
                AudioHeaderBytes::read(device, end - id3v2HeaderLength, id3v2HeaderLength);
            const auto length = id3v2Length(AudioHeaderBytes(id3Footer), "3DI");
            if (length && end - *length >= audioStart) {
                end -= *length;
                continue;
            }
        }
        break;
    }
    return std::max(audioStart, end);
}

} // namespace Pallesk::AudioTagSpans
