#pragma once

// Hand-built EBML for the Matroska reader's tests: elements with minimal IDs and sizes, and the file skeleton
// (EBML header and Segment) around a body.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstring>

namespace Pallesk::Testing {

inline QByteArray ebmlID(quint32 id)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (bytes.isEmpty() && (id >> shift) == 0)
            continue;
        bytes.append(char((id >> shift) & 0xFF));
    }
    return bytes;
}

// The shortest size field for the value (8 bytes when asked).
inline QByteArray ebmlSize(quint64 size, int length = 0)
{
    if (length == 0) {
        length = 1;
        while (length < 8 && size >= (quint64(1) << (7 * length)) - 1)
            ++length;
    }
    QByteArray bytes(length, '\0');
    for (int i = length - 1; i >= 0; --i, size >>= 8)
        bytes[i] = char(size & 0xFF);
    bytes[0] = char(quint8(bytes[0]) | (0x80 >> (length - 1)));
    return bytes;
}

inline const QByteArray unknownSize = QByteArray::fromHex("01FFFFFFFFFFFFFF");

inline QByteArray element(quint32 id, const QByteArray& payload)
{
    return ebmlID(id) + ebmlSize(quint64(payload.size())) + payload;
}

// An element whose size field claims `size` but holds no payload (for the caps).
inline QByteArray elementHeader(quint32 id, quint64 size)
{
    return ebmlID(id) + ebmlSize(size);
}

inline QByteArray unsignedElement(quint32 id, quint64 value)
{
    QByteArray bytes;
    do {
        bytes.prepend(char(value & 0xFF));
        value >>= 8;
    } while (value);
    return element(id, bytes);
}

inline QByteArray doubleElement(quint32 id, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        bytes[i] = char(bits & 0xFF);
    return element(id, bytes);
}

inline QByteArray floatElement(quint32 id, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, bits >>= 8)
        bytes[i] = char(bits & 0xFF);
    return element(id, bytes);
}

inline QByteArray stringElement(quint32 id, const QByteArray& text)
{
    return element(id, text);
}

inline QByteArray ebmlHeader(const QByteArray& docType = "matroska")
{
    return element(0x1A45DFA3, unsignedElement(0x4286, 1) + stringElement(0x4282, docType));
}

// An EBML header and a Segment of known size around the body.
inline QByteArray matroska(const QByteArray& body)
{
    return ebmlHeader() + element(0x18538067, body);
}

inline QByteArray videoEntry(quint64 uid, const QByteArray& extra = {})
{
    return element(0xAE, unsignedElement(0x83, 1) + unsignedElement(0x73C5, uid) +
                             stringElement(0x86, "V_MPEG4/ISO/AVC") + extra);
}

inline QByteArray tracks(const QByteArray& entries)
{
    return element(0x1654AE6B, entries);
}

inline QByteArray seekHead(const QList<QPair<quint32, quint64>>& positions)
{
    QByteArray seeks;
    for (const auto& [id, position] : positions)
        seeks += element(0x4DBB, element(0x53AB, ebmlID(id)) + unsignedElement(0x53AC, position));
    return element(0x114D9B74, seeks);
}

} // namespace Pallesk::Testing
