/*
 * Walks a FLAC stream's metadata blocks one header at a time, seeking over bodies it doesn't need.
 * The path overload opens the file and hands it to the device overload, which does the walk and
 * gives each picture body to parsePicture. That method reads the fields in their stored order
 * through a BodyReader. A failed read travels up as an empty optional, so a malformed picture
 * drops out while the walk goes on.
 */
#include "FLACCoverReader.h"

#include <QFile>

namespace Pallesk {

namespace {

// A bounds-checked big-endian reader over one block body.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& body) : m_body(body) {}

    std::optional<quint32> number()
    {
        // The offset never passes the size, so this difference can't go negative. A failed read
        // leaves the offset where it was.
        if (m_body.size() - m_offset < 4)
            return std::nullopt;
        const auto bytes = reinterpret_cast<const uchar*>(m_body.constData() + m_offset);
        m_offset += 4;
        return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    }
    std::optional<QByteArray> bytes(quint64 count)
    {
        if (quint64(m_body.size() - m_offset) < count)
            return std::nullopt;
        const QByteArray taken = m_body.mid(m_offset, qsizetype(count));
        m_offset += qsizetype(count);
        return taken;
    }
    bool skip(quint64 count) { return bytes(count).has_value(); }

private:
    // Held by reference: the body must outlive the reader.
    const QByteArray& m_body;
    qsizetype m_offset = 0;
};

} // namespace

std::optional<FLACCoverReader::Picture> FLACCoverReader::parsePicture(const QByteArray& body)
{
    BodyReader reader(body);
    const auto type = reader.number();
    if (!type)
        return std::nullopt;
    const auto mimeLength = reader.number();
    if (!mimeLength || !reader.skip(*mimeLength))
        return std::nullopt;
    const auto descriptionLength = reader.number();
    // The 16 bytes are four 32-bit numbers: width, height, colour depth and palette size.
    if (!descriptionLength || !reader.skip(*descriptionLength) || !reader.skip(16))
        return std::nullopt;
    const auto dataLength = reader.number();
    if (!dataLength)
        return std::nullopt;
    auto data = reader.bytes(*dataLength);
    if (!data)
        return std::nullopt;
    return Picture{*type, std::move(*data)};
}

std::optional<QByteArray> FLACCoverReader::frontCover(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return frontCover(file);
}

std::optional<QByteArray> FLACCoverReader::frontCover(QIODevice& file)
{
    if (file.read(4) != "fLaC")
        return std::nullopt;
    // The first picture of another type, kept only until a front cover turns up.
    std::optional<QByteArray> firstOther;
    for (;;) {
        const QByteArray header = file.read(4);
        if (header.size() < 4)
            break;
        const auto bytes = reinterpret_cast<const uchar*>(header.constData());
        // The last three header bytes are a big-endian length: 00 01 02 gives 258. The first byte
        // holds the last-block flag in its top bit and the type in the other seven.
        const qint64 length = (qint64(bytes[1]) << 16) | (qint64(bytes[2]) << 8) | bytes[3];
        if ((bytes[0] & 0x7F) == 6) {
            // At most the 16 MiB a block can state, and never beyond the end of the file.
            if (length > file.size() - file.pos())
                break;
            const QByteArray body = file.read(length);
            if (body.size() == length) {
                if (auto picture = parsePicture(body)) {
                    if (picture->type == 3)
                        return std::move(picture->data);
                    if (!firstOther)
                        firstOther = std::move(picture->data);
                }
            }
        } else {
            file.seek(file.pos() + length);
        }
        // Tested after the body is handled, so a picture in the last block still counts.
        if (bytes[0] & 0x80)
            break;
    }
    return firstOther;
}

} // namespace Pallesk
