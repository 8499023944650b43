#pragma once

#include "EBMLElement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// Decodes EBML variable-length integers and lists elements inside one in-memory buffer. Every offset taken or
// returned is relative to the start of the buffer; nothing is read beyond it, and no size from the data
// drives an allocation (payload values are at most 8 bytes, strings are bounded by the buffer).
class EBMLReader {
public:
    struct ID {
        quint32 id = 0;
        int length = 0;
    };
    struct Size {
        // Absent for the unknown size (all value bits set).
        std::optional<qint64> size;
        int length = 0;
    };

    explicit EBMLReader(QByteArray data) : m_data(std::move(data)) {}

    [[nodiscard]] const QByteArray& data() const { return m_data; }

    // An ID of 1 to 4 bytes; none outside the buffer, for a first byte below 0x10, or when cut short.
    [[nodiscard]] std::optional<ID> readID(qint64 offset) const;
    // A size of 1 to 8 bytes; none outside the buffer, for a first byte 0 or when cut short.
    [[nodiscard]] std::optional<Size> readSize(qint64 offset) const;
    // The consecutive elements from `from` up to `to` (the end of the buffer when absent or beyond it). The
    // list ends at the first header that does not decode and after an element of unknown size; a child is not
    // checked against its parent's end.
    [[nodiscard]] QList<EBMLElement> children(qint64 from, std::optional<qint64> to = std::nullopt) const;
    // The children of a master element found in this buffer (none when its size is unknown).
    [[nodiscard]] QList<EBMLElement> children(const EBMLElement& master) const;

    // The payload bytes; none for an unknown size or a payload running past the buffer.
    [[nodiscard]] std::optional<QByteArray> payload(const EBMLElement& element) const;
    // Big-endian, at most 8 bytes (an empty payload is 0).
    [[nodiscard]] std::optional<quint64> unsignedValue(const EBMLElement& element) const;
    // An IEEE 754 double (8 bytes) or single (4 bytes); any other length gives none.
    [[nodiscard]] std::optional<double> floatValue(const EBMLElement& element) const;
    // UTF-8 with invalid sequences replaced, NUL padding trimmed from both ends.
    [[nodiscard]] std::optional<QString> stringValue(const EBMLElement& element) const;

    // The first element of the list with this ID (later duplicates are ignored).
    [[nodiscard]] static std::optional<EBMLElement> first(const QList<EBMLElement>& elements, quint32 id);

private:
    [[nodiscard]] std::optional<QByteArrayView> payloadView(const EBMLElement& element) const;

    QByteArray m_data;
};

} // namespace Pallesk
