/*
 * Cuts listing bytes, fed in pieces of any size, into lines and passes entries to the sink one
 * line late. Each entry waits in m_pending until the following line shows that its name was not
 * cut by a break; finish() must come after the last feed() to release the final one.
 */
#include "FTPListingReader.h"

namespace Pallesk {

namespace {

// These breaks can be found in raw bytes, as UTF-8 never uses their values inside a longer
// character.
bool isByteBreak(char c)
{
    return c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isUnicodeBreak(QChar c)
{
    const auto u = c.unicode();
    return u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

FTPListingReader::FTPListingReader(Format format, QDateTime now, Sink sink)
    : m_format(format), m_now(std::move(now)), m_sink(std::move(sink))
{}

void FTPListingReader::feed(QByteArrayView bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (isByteBreak(c)) {
            // The LF of a CRLF ends nothing more.
            if (c != '\n' || !m_previousWasCarriageReturn) {
                m_partialLine.append(bytes.sliced(start, i - start));
                endByteLine();
            }
            start = i + 1;
        }
        // Kept across calls, so a CRLF split between two pieces is still one break.
        m_previousWasCarriageReturn = c == '\r';
    }
    // An unfinished line waits undecoded, so a character split between pieces is whole when
    // decoded.
    m_partialLine.append(bytes.sliced(start));
}

void FTPListingReader::finish()
{
    if (!m_partialLine.isEmpty())
        endByteLine();
    handOnPending();
}

void FTPListingReader::endByteLine()
{
    const auto text = QString::fromUtf8(m_partialLine);
    m_partialLine.clear();
    if (!std::any_of(text.begin(), text.end(), isUnicodeBreak)) {
        takeLine(text);
        return;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isUnicodeBreak(text[i])) {
            takeLine(text.mid(start, i - start));
            start = i + 1;
        }
    }
}

void FTPListingReader::takeLine(const QString& line)
{
    auto read = line.isEmpty()             ? FTPListingLine{}
                : m_format == Format::mlsd ? FTPListingParser::readMLSDLine(line)
                                           : FTPListingParser::readLISTLine(line, m_now);
    if (!read.isListingLine) {
        // A blank line or one that is no listing line may be the rest of the pending entry's name.
        m_pending.reset();
        return;
    }
    // A readable line proves the previous name complete, so that entry goes out before being
    // replaced.
    handOnPending();
    m_pending = std::move(read.entry);
}

void FTPListingReader::handOnPending()
{
    if (!m_pending)
        return;
    auto entry = std::move(*m_pending);
    m_pending.reset();
    m_sink(std::move(entry));
}

} // namespace Pallesk
