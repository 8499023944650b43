#pragma once

#include "FTPListingParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <functional>
#include <optional>

namespace Pallesk {

// Reads a listing as its bytes arrive and hands each entry on at once, so that no whole text is held: the
// bytes are cut into lines (LF, CR, CRLF, VT, FF, and after UTF-8 decoding U+0085, U+2028 and U+2029), and
// each line is read by the format's line reader. Invalid UTF-8 shows as U+FFFD.
//
// An entry is handed on only once the next line is a listing line (or the listing ends): when it is blank
// or no listing line, the entry's name was cut at a line break inside it and names another item, so the
// entry is dropped.
class FTPListingReader {
public:
    enum class Format { mlsd, list };
    using Sink = std::function<void(FTPEntry&&)>;

    // now: the time of the listing, for Unix dates without a year.
    FTPListingReader(Format format, QDateTime now, Sink sink);

    void feed(QByteArrayView bytes);
    // The last line and the last entry; nothing is handed on afterwards.
    void finish();

private:
    void endByteLine();
    void takeLine(const QString& line);
    void handOnPending();

    Format m_format;
    QDateTime m_now;
    Sink m_sink;
    QByteArray m_partialLine;
    bool m_previousWasCarriageReturn = false;
    std::optional<FTPEntry> m_pending;
};

} // namespace Pallesk
