/*
 * Walks EBML data one level at a time. children() decodes an ID, then the size right behind it,
 * and jumps over the payload to the next header; a caller descends by passing one of the returned
 * elements back in. The value readers all fetch their bytes through payloadView(), which holds the
 * bounds test for them. The elements carry offsets rather than bytes, so they mean something only
 * to the reader that produced them.
 */
#include "EBMLReader.h"

#include <bit>
#include <cstring>

namespace Pallesk {

namespace {

// The leading zero bits plus one give the length in bytes: 0x1A has three, so 4 bytes, and 0xAE
// has none, so 1. A zero byte would give 9, so both callers reject it first.
int markerLength(quint8 firstByte)
{
    return std::countl_zero(firstByte) + 1;
}

} // namespace

std::optional<EBMLReader::ID> EBMLReader::readID(qint64 offset) const
{
    if (offset < 0 || offset >= m_data.size())
        return std::nullopt;
    const auto first = quint8(m_data[offset]);
    // From 0x10 up the marker lies in the upper four bits, which limits the ID to 4 bytes and lets
    // it fit a quint32.
    if (first < 0x10)
        return std::nullopt;
    const int length = markerLength(first);
    if (offset + length > m_data.size())
        return std::nullopt;
    quint32 id = 0;
    for (int i = 0; i < length; ++i)
        id = (id << 8) | quint8(m_data[offset + i]);
    return ID{id, length};
}

std::optional<EBMLReader::Size> EBMLReader::readSize(qint64 offset) const
{
    if (offset < 0 || offset >= m_data.size())
        return std::nullopt;
    const auto first = quint8(m_data[offset]);
    if (first == 0)
        return std::nullopt;
    const int length = markerLength(first);
    if (offset + length > m_data.size())
        return std::nullopt;
    // Unlike in an ID, the marker bit is masked off: 0x40 0x02 has length 2, keeps 0 of the first
    // byte and gives 2.
    quint64 value = first & (0xFFu >> length);
    for (int i = 1; i < length; ++i)
        value = (value << 8) | quint8(m_data[offset + i]);
    // All value bits set, 7 for each byte: a lone 0xFF leaves 127, which equals (1 << 7) - 1 and
    // so means unknown, not 127.
    const quint64 unknown = (quint64(1) << (7 * length)) - 1;
    if (value == unknown)
        return Size{std::nullopt, length};
    return Size{qint64(value), length};
}

QList<EBMLElement> EBMLReader::children(qint64 from, std::optional<qint64> to) const
{
    const qint64 end = to ? std::min<qint64>(*to, m_data.size()) : m_data.size();
    QList<EBMLElement> elements;
    qint64 offset = from;
    // A decoded header takes at least two bytes, so the loop advances even over elements of size
    // 0.
    while (offset >= 0 && offset < end) {
        const auto id = readID(offset);
        if (!id)
            break;
        const auto size = readSize(offset + id->length);
        if (!size)
            break;
        const EBMLElement element{id->id, offset + id->length + size->length, size->size};
        elements.append(element);
        // Without a size there is no telling where the next sibling starts.
        if (!element.size)
            break;
        // Sizes are below 2^56 and offsets within the buffer, so the sum cannot overflow.
        offset = element.dataOffset + *element.size;
    }
    return elements;
}

QList<EBMLElement> EBMLReader::children(const EBMLElement& master) const
{
    if (!master.size)
        return {};
    return children(master.dataOffset, master.dataOffset + *master.size);
}

std::optional<QByteArrayView> EBMLReader::payloadView(const EBMLElement& element) const
{
    // The size is compared with the room left rather than added to the offset, so a huge size
    // cannot overflow the sum. The view returned points into m_data and must not outlive it.
    if (!element.size || element.dataOffset < 0 || element.dataOffset > m_data.size() ||
        *element.size > m_data.size() - element.dataOffset)
        return std::nullopt;
    return QByteArrayView(m_data.constData() + element.dataOffset, *element.size);
}

std::optional<QByteArray> EBMLReader::payload(const EBMLElement& element) const
{
    const auto view = payloadView(element);
    if (!view)
        return std::nullopt;
    return view->toByteArray();
}

std::optional<quint64> EBMLReader::unsignedValue(const EBMLElement& element) const
{
    const auto view = payloadView(element);
    if (!view || view->size() > 8)
        return std::nullopt;
    quint64 value = 0;
    for (const char byte : *view)
        value = (value << 8) | quint8(byte);
    return value;
}

std::optional<double> EBMLReader::floatValue(const EBMLElement& element) const
{
    const auto view = payloadView(element);
    if (!view || (view->size() != 4 && view->size() != 8))
        return std::nullopt;
    quint64 bits = 0;
    for (const char byte : *view)
        bits = (bits << 8) | quint8(byte);
    if (view->size() == 4) {
        // Narrowed first so that memcpy copies exactly the four bytes of the single, whatever the
        // byte order of the machine: 0x3F800000 gives 1.0.
        const auto narrow = quint32(bits);
        float single = 0;
        std::memcpy(&single, &narrow, sizeof single);
        return double(single);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::optional<QString> EBMLReader::stringValue(const EBMLElement& element) const
{
    const auto view = payloadView(element);
    if (!view)
        return std::nullopt;
    QString text = QString::fromUtf8(*view);
    qsizetype start = 0;
    qsizetype end = text.size();
    // Text of nothing but NULs moves start up to end, and the result is an empty string; NULs
    // between other characters stay.
    while (start < end && text[start] == QChar(u'\0'))
        ++start;
    while (end > start && text[end - 1] == QChar(u'\0'))
        --end;
    return text.sliced(start, end - start);
}

std::optional<EBMLElement> EBMLReader::first(const QList<EBMLElement>& elements, quint32 id)
{
    for (const auto& element : elements) {
        if (element.id == id)
            return element;
    }
    return std::nullopt;
}

} // namespace Pallesk
