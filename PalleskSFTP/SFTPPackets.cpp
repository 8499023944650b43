#include "SFTPPackets.h"

#include "LocalPath.h"
#include "SFTPProtocolError.h"

namespace Pallesk {

std::optional<SFTPPacketType> sftpPacketType(quint8 byte)
{
    switch (byte) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 200:
    case 201:
        return SFTPPacketType(byte);
    default:
        return std::nullopt;
    }
}

std::optional<SFTPStatusCode> SFTPStatus::code() const
{
    if (m_rawCode <= quint32(SFTPStatusCode::opUnsupported))
        return SFTPStatusCode(m_rawCode);
    return std::nullopt;
}

namespace SFTPWire {

void appendUInt32(QByteArray& buffer, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        buffer.append(char((value >> shift) & 0xFF));
}

void appendUInt64(QByteArray& buffer, quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        buffer.append(char((value >> shift) & 0xFF));
}

void appendLengthPrefixed(QByteArray& buffer, const QByteArray& bytes)
{
    appendUInt32(buffer, quint32(bytes.size()));
    buffer.append(bytes);
}

void appendString(QByteArray& buffer, const QString& text)
{
    appendLengthPrefixed(buffer, LocalPath::toBytes(text));
}

void appendEmptyAttributes(QByteArray& buffer)
{
    appendUInt32(buffer, 0);
}

QByteArray framePacket(const QByteArray& body)
{
    QByteArray packet;
    packet.reserve(body.size() + 4);
    appendUInt32(packet, quint32(body.size()));
    packet.append(body);
    return packet;
}

QByteArray initPacket()
{
    QByteArray body;
    body.append(char(SFTPPacketType::init));
    appendUInt32(body, 3);
    return framePacket(body);
}

} // namespace SFTPWire

QByteArray SFTPPacketReader::readBytes(qsizetype count)
{
    if (count < 0 || count > remaining())
        throw SFTPProtocolError::malformedPacket();
    QByteArray bytes = m_bytes.mid(m_offset, count);
    m_offset += count;
    return bytes;
}

quint8 SFTPPacketReader::readByte()
{
    if (remaining() < 1)
        throw SFTPProtocolError::malformedPacket();
    return quint8(m_bytes.at(m_offset++));
}

quint32 SFTPPacketReader::readUInt32()
{
    if (remaining() < 4)
        throw SFTPProtocolError::malformedPacket();
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(m_bytes.at(m_offset++));
    return value;
}

quint64 SFTPPacketReader::readUInt64()
{
    if (remaining() < 8)
        throw SFTPProtocolError::malformedPacket();
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(m_bytes.at(m_offset++));
    return value;
}

QByteArray SFTPPacketReader::readData()
{
    const quint32 length = readUInt32();
    if (length > quint64(remaining()))
        throw SFTPProtocolError::malformedPacket();
    return readBytes(qsizetype(length));
}

QString SFTPPacketReader::readString()
{
    return QString::fromUtf8(readData());
}

QString SFTPPacketReader::readName()
{
    return LocalPath::fromBytes(readData());
}

QByteArray SFTPPacketReader::readRemaining()
{
    return readBytes(remaining());
}

SFTPAttributes SFTPPacketReader::readAttributes()
{
    SFTPAttributes attributes;
    const quint32 flags = readUInt32();
    if (flags & SFTPAttributeFlags::size)
        attributes.sizeInBytes = readUInt64();
    if (flags & SFTPAttributeFlags::userAndGroup) {
        attributes.userID = readUInt32();
        attributes.groupID = readUInt32();
    }
    if (flags & SFTPAttributeFlags::permissions)
        attributes.permissions = readUInt32();
    if (flags & SFTPAttributeFlags::accessAndModificationTime) {
        (void)readUInt32();
        attributes.modifiedAtSeconds = readUInt32();
    }
    if (flags & SFTPAttributeFlags::extended) {
        const quint32 count = readUInt32();
        for (quint32 i = 0; i < count; ++i) {
            (void)readData();
            (void)readData();
        }
    }
    return attributes;
}

SFTPResponse SFTPPacketReader::decodeResponse(SFTPPacketType type)
{
    SFTPResponse response;
    switch (type) {
    case SFTPPacketType::status: {
        response.kind = SFTPResponse::Kind::status;
        const quint32 code = readUInt32();
        response.status = SFTPStatus(code, readString());
        break;
    }
    case SFTPPacketType::handle:
        response.kind = SFTPResponse::Kind::handle;
        response.bytes = readData();
        break;
    case SFTPPacketType::data:
        response.kind = SFTPResponse::Kind::data;
        response.bytes = readData();
        break;
    case SFTPPacketType::name: {
        response.kind = SFTPResponse::Kind::name;
        const quint32 count = readUInt32();
        // Each entry takes at least 12 bytes, so a count beyond that is short before it is read.
        if (count > quint64(remaining()) / 12)
            throw SFTPProtocolError::malformedPacket();
        response.names.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            SFTPNameEntry entry;
            entry.filename = readName();
            entry.longname = readString();
            entry.attributes = readAttributes();
            response.names.append(std::move(entry));
        }
        break;
    }
    case SFTPPacketType::attrs:
        response.kind = SFTPResponse::Kind::attributes;
        response.attributes = readAttributes();
        break;
    case SFTPPacketType::extendedReply:
        response.kind = SFTPResponse::Kind::extendedReply;
        response.bytes = readRemaining();
        break;
    default:
        throw SFTPProtocolError::unexpectedResponse();
    }
    return response;
}

void SFTPPacketFramer::append(const QByteArray& bytes)
{
    if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QByteArray> SFTPPacketFramer::nextPacket()
{
    if (bufferedBytes() < 4)
        return std::nullopt;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | quint8(m_buffer.at(m_offset + i));
    if (length > maximumPacketLength)
        throw SFTPProtocolError::malformedPacket();
    if (bufferedBytes() < qsizetype(length) + 4)
        return std::nullopt;
    QByteArray packet = m_buffer.mid(m_offset + 4, qsizetype(length));
    m_offset += qsizetype(length) + 4;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return packet;
}

SFTPReceivedPacket decodePacket(const QByteArray& packet)
{
    SFTPPacketReader reader(packet);
    const auto type = sftpPacketType(reader.readByte());
    if (!type)
        throw SFTPProtocolError::unexpectedResponse();
    SFTPReceivedPacket received;
    received.type = *type;
    if (*type == SFTPPacketType::version) {
        received.version = reader.readUInt32();
        return received;
    }
    received.id = reader.readUInt32();
    received.response = reader.decodeResponse(*type);
    return received;
}

} // namespace Pallesk
