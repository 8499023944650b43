/*
 * Reads pieces of a device and single bytes of a buffer, with an empty or absent result outside
 * them.
 */
#include "AudioHeaderBytes.h"

#include <algorithm>

namespace Pallesk {

QByteArray AudioHeaderBytes::read(QIODevice& device, qint64 offset, qint64 count)
{
    const qint64 size = device.size();
    if (offset < 0 || count <= 0 || offset >= size || !device.seek(offset))
        return {};
    // At offset 90 of 100, a count of 22 becomes 10.
    return device.read(std::min(count, size - offset));
}

std::optional<quint8> AudioHeaderBytes::u8(qint64 offset) const
{
    if (!contains(offset, 1))
        return std::nullopt;
    return quint8(m_data[offset]);
}

} // namespace Pallesk
