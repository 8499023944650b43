/*
 * Turns the bytes of a container's log into lines with text, stream and time. parse takes a
 * multiplexed body apart into frames and gives the payloads to parseText, which decodes and splits
 * them; parseLine then peels off a stamp and passes the rest to visibleText. The stamp is kept
 * twice, exactly as a LogTimestamp and cut to milliseconds as a QDateTime. Nothing is shared
 * between calls, and positions are checked against the input's size, so broken input shortens the
 * result instead of failing.
 */
#include "DockerLogParser.h"

#include <QDate>
#include <QList>

#include <algorithm>

namespace Pallesk::DockerLogParser {
namespace {

constexpr qsizetype frameHeaderSize = 8;
constexpr char standardError = 2;

quint32 payloadLength(QByteArrayView header)
{
    // The step through quint8 matters where char is signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and spoil the higher bytes. Header bytes 0, 0, 1, 44 give 256 + 44 = 300.
    const auto byte = [&](qsizetype i) { return quint32(quint8(header[i])); };
    return byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
}

// The digits at text[at...] as a number; -1 unless all count of them are ASCII digits.
int digits(QStringView text, qsizetype at, qsizetype count)
{
    // There is no bounds check here, so callers must make sure that at + count lies within the
    // text. They ask for four digits at most, which cannot overflow an int.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS" and "Z", "+HH:MM", "-HH:MM", "+HHMM" or "-HHMM": the seconds since 1970.
std::optional<qint64> internetDateSeconds(QStringView text)
{
    // The size is tested first so that the fixed positions can be read: 19 characters of date and
    // time and at least one of zone.
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    // digits gives -1 for anything but digits, which the lower bounds catch. Month lengths and
    // leap years are left to QDate::isValid, so 2023-02-29 is refused.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const QStringView zone = text.sliced(19);
    int offsetMinutes = 0;
    if (zone != u"Z") {
        // The colon decides where the minutes start: at 4 in "+02:00", at 3 in "+0200". zone[3] is
        // read only when the size is 6.
        const bool colon = zone.size() == 6 && zone[3] == u':';
        if ((zone.size() != 5 && !colon) || (zone[0] != u'+' && zone[0] != u'-'))
            return std::nullopt;
        const int zoneHours = digits(zone, 1, 2), zoneMinutes = digits(zone, colon ? 4 : 3, 2);
        if (zoneHours < 0 || zoneHours > 23 || zoneMinutes < 0 || zoneMinutes > 59)
            return std::nullopt;
        offsetMinutes = (zoneHours * 60 + zoneMinutes) * (zone[0] == u'-' ? -1 : 1);
    }
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    // A zone ahead of UTC is subtracted: 12:00 at +02:00 has an offset of 120 minutes, so 7200
    // seconds come off and 10:00 UTC remains.
    return days * 86400 + hour * 3600 + minute * 60 + second - qint64(offsetMinutes) * 60;
}

QDateTime dateOf(const LogTimestamp& stamp)
{
    // The integer division cuts to milliseconds: 123456789 nanoseconds become 123. The exact value
    // stays in the LogTimestamp.
    return QDateTime::fromMSecsSinceEpoch(stamp.seconds * 1000 + stamp.nanoseconds / 1000000, Qt::UTC);
}

} // namespace

QList<TimestampedLine> parse(QByteArrayView body, bool isMultiplexed)
{
    // Plain text does not say which stream a line came from, so none of it is marked as an error.
    if (!isMultiplexed)
        return parseText(body, false);
    QList<TimestampedLine> lines;
    qsizetype offset = 0;
    // Each pass moves on by at least the eight header bytes, so even frames with an empty payload
    // cannot keep the loop from ending.
    while (body.size() - offset >= frameHeaderSize) {
        const auto header = body.sliced(offset, frameHeaderSize);
        const qsizetype start = offset + frameHeaderSize;
        // The length is a claim of the header and is held to what is there: 100 claimed with 40
        // bytes left gives 40.
        const qsizetype end = start + std::min<qsizetype>(payloadLength(header), body.size() - start);
        lines.append(parseText(body.sliced(start, end - start), header[0] == standardError));
        offset = end;
    }
    return lines;
}

QList<TimestampedLine> parseText(QByteArrayView bytes, bool isError)
{
    const QString text = QString::fromUtf8(bytes);
    QList<TimestampedLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool broken = end >= 0;
        if (!broken)
            end = text.size();
        qsizetype lineEnd = end;
        // A CR goes only when an LF follows it; others are left for visibleText to act on. The
        // test against start keeps the look back inside this line, so a bare CRLF ends up empty
        // and is dropped.
        if (broken && lineEnd > start && text[lineEnd - 1] == u'\r')
            --lineEnd;
        if (lineEnd > start) {
            // A line of nothing but control characters shows nothing; a stamped one still moves the reader
            // on.
            auto line = parseLine(QStringView(text).sliced(start, lineEnd - start), isError);
            if (line.timestamp || !line.line.text.isEmpty())
                lines.append(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

TimestampedLine parseLine(QStringView line, bool isError)
{
    // The stamp is looked for in the raw line, before control characters are removed. A line
    // without a space is all text, even if it would read as a stamp.
    const qsizetype space = line.indexOf(u' ');
    const auto stamp = space < 0 ? std::nullopt : parseTimestamp(line.first(space));
    if (!stamp)
        return {{visibleText(line), isError, std::nullopt}, std::nullopt};
    // Just the one separating space is removed, so the message keeps its own indentation. Date and
    // timestamp are set from the same stamp, which keeps them present together.
    return {{visibleText(line.sliced(space + 1)), isError, dateOf(*stamp)}, stamp};
}

namespace {

constexpr uint escape = 0x1b;
constexpr uint bell = 0x07;

// The end of a control string (OSC, DCS, SOS, PM, APC) that starts at from: after BEL, ST (ESC "\" or
// U+009C) or the end of the line.
qsizetype afterControlString(const QList<uint>& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == bell || text[i] == 0x9c)
            return i + 1;
        // An ESC followed by anything but a backslash does not end the string, and the search goes
        // on.
        if (text[i] == escape && i + 1 < text.size() && text[i + 1] == U'\\')
            return i + 2;
    }
    return text.size();
}

// The end of a control sequence (CSI) whose parameters start at from: after its final byte.
qsizetype afterControlSequence(const QList<uint>& text, qsizetype from)
{
    // Skips parameter and intermediate bytes, then takes one final byte: for "31mX" the result
    // points at X. If no final byte follows, the character found there is left for the caller to
    // handle.
    qsizetype i = from;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3f)
        ++i;
    return i < text.size() && text[i] >= 0x40 && text[i] <= 0x7e ? i + 1 : i;
}

bool startsControlString(uint c)
{
    // These are the one-character forms of ESC P, X, ], ^ and _. Each lies 0x40 above the
    // character after ESC: 0x9d is "]" (0x5d) plus 0x40.
    return c == 0x90 || c == 0x98 || c == 0x9d || c == 0x9e || c == 0x9f;
}

} // namespace

QString visibleText(QStringView line)
{
    // A line without control characters, tabs aside, is returned unchanged and skips the
    // conversion below.
    const bool plain = std::none_of(line.begin(), line.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
    });
    if (plain)
        return line.toString();
    // Working in whole code points lets an overwrite replace an emoji at once and not half of its
    // surrogate pair.
    const QList<uint> text = line.toUcs4();
    QList<char32_t> shown;
    shown.reserve(text.size());
    // The place of the next character. It never exceeds shown.size(), as it grows only with a
    // written character, so a write either replaces one or appends.
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size();) {
        const uint c = text[i];
        if (c == escape) {
            const uint next = i + 1 < text.size() ? text[i + 1] : 0;
            if (next == U'[')
                i = afterControlSequence(text, i + 2);
            else if (next == U']' || next == U'P' || next == U'X' || next == U'^' || next == U'_')
                i = afterControlString(text, i + 2);
            else {
                // ESC, its intermediate bytes and one final byte ("ESC ( B", "ESC 7").
                qsizetype j = i + 1;
                while (j < text.size() && text[j] >= 0x20 && text[j] <= 0x2f)
                    ++j;
                // j is at least i + 1, so a lone ESC at the end of the line still moves the loop
                // on.
                i = j < text.size() && text[j] >= 0x30 && text[j] <= 0x7e ? j + 1 : j;
            }
            continue;
        }
        if (c == 0x9b) {
            i = afterControlSequence(text, i + 1);
            continue;
        }
        if (startsControlString(c)) {
            i = afterControlString(text, i + 1);
            continue;
        }
        ++i;
        if (c == U'\r') {
            // Moves back without erasing: "10%" CR "20%" shows "20%", but "abc" CR "X" shows
            // "Xbc".
            column = 0;
        } else if (c == 0x08) {
            // Stops at the line's start. "ab", backspace, "c" goes back from column 2 to 1 and
            // shows "ac".
            column = std::max<qsizetype>(column - 1, 0);
        } else if ((c < 0x20 && c != U'\t') || (c >= 0x7f && c < 0xa0)) {
            // Other control characters move nothing on screen and show nothing.
        } else if (column < shown.size()) {
            shown[column++] = c;
        } else {
            shown.append(c);
            ++column;
        }
    }
    return QString::fromUcs4(shown.constData(), shown.size());
}

std::optional<LogTimestamp> parseTimestamp(QStringView token)
{
    // Every "." followed by digits is left out of the date; the first such run is the fraction.
    QString plain;
    plain.reserve(token.size());
    QStringView fraction;
    for (qsizetype i = 0; i < token.size(); ++i) {
        qsizetype run = i + 1;
        if (token[i] == u'.')
            while (run < token.size() && token[run] >= u'0' && token[run] <= u'9')
                ++run;
        if (token[i] == u'.' && run > i + 1) {
            if (fraction.isNull())
                fraction = token.sliced(i + 1, run - i - 1);
            // Set to the last digit of the run, because the loop's own step then moves past it.
            i = run - 1;
            continue;
        }
        plain.append(token[i]);
    }
    const auto seconds = internetDateSeconds(plain);
    if (!seconds)
        return std::nullopt;
    int nanoseconds = 0;
    // Pads a short fraction with zeros and cuts a long one: "5" gives 500000000, and a tenth digit
    // is not read. Without a fraction the result is 0.
    for (qsizetype i = 0; i < 9; ++i)
        nanoseconds = nanoseconds * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    return LogTimestamp{*seconds, nanoseconds};
}

} // namespace Pallesk::DockerLogParser
