#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <optional>

namespace Pallesk {

// Bounds-tested fields of an audio header held in memory, in either byte order: a field that lies wholly or
// partly outside the bytes is absent. Offsets are 64-bit, so offsets read from a file cannot wrap. The view
// does not own the bytes.
class AudioHeaderBytes {
public:
    explicit AudioHeaderBytes(QByteArrayView data) : m_data(data) {}

    // Up to `count` bytes of the device at `offset`: fewer at its end, none past it or when it cannot seek.
    [[nodiscard]] static QByteArray read(QIODevice& device, qint64 offset, qint64 count);

    [[nodiscard]] qint64 size() const { return m_data.size(); }
    [[nodiscard]] bool contains(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= size() && count <= size() - offset;
    }
    // Whether the bytes at `offset` are `tag`.
    [[nodiscard]] bool matches(qint64 offset, QByteArrayView tag) const
    {
        return contains(offset, tag.size()) && m_data.sliced(offset, tag.size()) == tag;
    }

    [[nodiscard]] std::optional<quint8> u8(qint64 offset) const;
    [[nodiscard]] std::optional<quint16> be16(qint64 offset) const { return field<quint16>(offset, 2, true); }
    [[nodiscard]] std::optional<quint32> be24(qint64 offset) const { return field<quint32>(offset, 3, true); }
    [[nodiscard]] std::optional<quint32> be32(qint64 offset) const { return field<quint32>(offset, 4, true); }
    [[nodiscard]] std::optional<quint64> be64(qint64 offset) const { return field<quint64>(offset, 8, true); }
    [[nodiscard]] std::optional<quint16> le16(qint64 offset) const
    {
        return field<quint16>(offset, 2, false);
    }
    [[nodiscard]] std::optional<quint32> le32(qint64 offset) const
    {
        return field<quint32>(offset, 4, false);
    }
    [[nodiscard]] std::optional<quint64> le64(qint64 offset) const
    {
        return field<quint64>(offset, 8, false);
    }
    // A 16- or 32-bit field in the given order (RIFX is RIFF in big-endian order).
    [[nodiscard]] std::optional<quint16> u16(qint64 offset, bool bigEndian) const
    {
        return field<quint16>(offset, 2, bigEndian);
    }
    [[nodiscard]] std::optional<quint32> u32(qint64 offset, bool bigEndian) const
    {
        return field<quint32>(offset, 4, bigEndian);
    }

private:
    template <typename T>
    [[nodiscard]] std::optional<T> field(qint64 offset, int length, bool bigEndian) const
    {
        if (!contains(offset, length))
            return std::nullopt;
        T value = 0;
        for (int i = 0; i < length; ++i) {
            const auto byte = T(quint8(m_data[offset + (bigEndian ? i : length - 1 - i)]));
            value = T((value << 8) | byte);
        }
        return value;
    }

    QByteArrayView m_data;
};

} // namespace Pallesk
