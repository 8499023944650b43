#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace Pallesk {

// Bounds-tested big-endian reads over the bytes of a disc's control file. A field that lies wholly or partly
// outside the data is absent; offsets are 64-bit, so sums of offsets read from the file cannot wrap. The
// view does not own the bytes.
class DiscBytes {
public:
    explicit DiscBytes(QByteArrayView data) : m_data(data) {}

    [[nodiscard]] qint64 size() const { return m_data.size(); }
    // Whether the data holds at least end bytes (the range [0, end) is inside it).
    [[nodiscard]] bool reaches(qint64 end) const { return end >= 0 && end <= size(); }
    [[nodiscard]] bool contains(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= size() && count <= size() - offset;
    }
    [[nodiscard]] bool startsWith(QByteArrayView prefix) const { return m_data.startsWith(prefix); }

    [[nodiscard]] std::optional<quint8> u8(qint64 offset) const;
    [[nodiscard]] std::optional<quint16> u16(qint64 offset) const;
    [[nodiscard]] std::optional<quint32> u32(qint64 offset) const;
    [[nodiscard]] std::optional<QByteArrayView> bytes(qint64 offset, qint64 count) const;
    // The bytes decoded as UTF-8, each invalid sequence becoming U+FFFD.
    [[nodiscard]] std::optional<QString> text(qint64 offset, qint64 count) const;

private:
    QByteArrayView m_data;
};

} // namespace Pallesk
