/*
 * Turns offsets into values: each read first asks contains() for its whole range, so a field comes
 * back complete or not at all, and text() gets the same test by going through bytes().
 */
#include "DiscBytes.h"

namespace Pallesk {

std::optional<quint8> DiscBytes::u8(qint64 offset) const
{
    if (!contains(offset, 1))
        return std::nullopt;
    return quint8(m_data[offset]);
}

std::optional<quint16> DiscBytes::u16(qint64 offset) const
{
    if (!contains(offset, 2))
        return std::nullopt;
    // The casts to quint8 keep a signed char from spreading its sign bit into the high byte: 0x01
    // 0x80 gives 384.
    return quint16((quint8(m_data[offset]) << 8) | quint8(m_data[offset + 1]));
}

std::optional<quint32> DiscBytes::u32(qint64 offset) const
{
    if (!contains(offset, 4))
        return std::nullopt;
    quint32 value = 0;
    for (qint64 i = 0; i < 4; ++i)
        value = (value << 8) | quint8(m_data[offset + i]);
    return value;
}

std::optional<QByteArrayView> DiscBytes::bytes(qint64 offset, qint64 count) const
{
    if (!contains(offset, count))
        return std::nullopt;
    return m_data.sliced(offset, count);
}

std::optional<QString> DiscBytes::text(qint64 offset, qint64 count) const
{
    const auto view = bytes(offset, count);
    if (!view)
        return std::nullopt;
    return QString::fromUtf8(*view);
}

} // namespace Pallesk
