#pragma once

#include <QtGlobal>

#include <optional>

namespace Pallesk {

// One element header found in an EBML buffer.
struct EBMLElement {
    // The ID as its bytes stand, length marker included (the EBML header is 0x1A45DFA3, a TrackEntry 0xAE).
    quint32 id = 0;
    // The first payload byte, counted from the start of the reader's buffer.
    qint64 dataOffset = 0;
    // The payload length; absent for the reserved "unknown size".
    std::optional<qint64> size;

    friend bool operator==(const EBMLElement&, const EBMLElement&) = default;
};

} // namespace Pallesk
