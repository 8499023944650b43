/*
 * Turns FTP folder listings, as MLSD facts or LIST output, into FTPEntry values. The whole-text
 * functions push their text through an FTPListingReader, which cuts it into lines and comes back
 * here to have each one read; the functions for a single line return just the entry of that same
 * reading. A line's result keeps "no listing line" apart from "listing line without an entry",
 * because the reader drops the entry before the former and delivers it before the latter. Nothing
 * is remembered between calls, so the time a yearless date depends on is passed in.
 */
#include "FTPListingParser.h"

#include "FTPListingReader.h"

#include <QHash>

namespace Pallesk {

namespace {

// Keeps the position beside the text, since a file name is cut out of the original line with its
// spaces and can't be rebuilt from tokens.
struct Token {
    QString text;
    qsizetype start = 0;
    [[nodiscard]] qsizetype end() const { return start + text.size(); }
};

// Runs of whitespace count as one separator: "a  bc" gives "a" at 0 and "bc" at 3.
QList<Token> whitespaceTokens(const QString& line)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const auto start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        // After trailing whitespace the scan stands at the end of the line with nothing collected,
        // which is no token.
        if (i > start)
            tokens.append({line.mid(start, i - start), start});
    }
    return tokens;
}

// Keys are lower case, so callers lower the text first. Looking up an unknown month with value()
// gives 0, which utcDate refuses.
const QHash<QString, int>& monthNumbers()
{
    static const QHash<QString, int> months{{"jan", 1}, {"feb", 2},  {"mar", 3},  {"apr", 4},
                                            {"may", 5}, {"jun", 6},  {"jul", 7},  {"aug", 8},
                                            {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}};
    return months;
}

// Impossible fields such as 31 February or hour 24 give no date at all instead of rolling over
// into a neighbouring one.
std::optional<QDateTime> utcDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The UTC time spec keeps the date inside the value; a QTimeZone would give each one an allocation.
    return QDateTime(date, time, Qt::UTC);
}

// ASCII digits only: signs, spaces and the digits of other scripts are refused, and so is empty
// text.
bool isDecimal(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

std::optional<qint64> decimal(const QString& text)
{
    if (!isDecimal(text))
        return std::nullopt;
    // Digits alone may still exceed qint64; such a number counts as unreadable.
    bool ok = false;
    const auto value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Pieces that are no number, or too large, are dropped without a sign, so callers check how many
// came back: "10:15" gives two, "10:x" one. The upper bound also keeps the narrowing to int exact.
QList<int> integerPieces(const QString& text, QChar separator)
{
    QList<int> numbers;
    for (const auto& piece : text.split(separator, Qt::SkipEmptyParts)) {
        if (const auto value = decimal(piece); value && *value <= 100000)
            numbers.append(int(*value));
    }
    return numbers;
}

bool isDotName(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

bool holdsLineFeedOrReturn(const QString& line)
{
    return line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'));
}

// The reader holds each entry back until the next line is known, so without finish() the last
// entry would be lost.
QList<FTPEntry> readWholeListing(FTPListingReader::Format format, const QString& text, const QDateTime& now)
{
    QList<FTPEntry> entries;
    FTPListingReader reader(format, now, [&entries](FTPEntry&& entry) { entries.append(std::move(entry)); });
    reader.feed(text.toUtf8());
    reader.finish();
    return entries;
}

// Tells whether month, day and year or time start at token i, with at least one more token after
// them for the name. All three are checked because an owner or group may be called like a month:
// in "mar 512 Jan 5 10:15 x", "mar" fails as 512 is no day.
bool isListDate(const QList<Token>& tokens, qsizetype i)
{
    if (i + 3 >= tokens.size())
        return false;
    if (!monthNumbers().contains(tokens[i].text.toLower()))
        return false;
    const auto day = decimal(tokens[i + 1].text);
    if (!day || *day < 1 || *day > 31)
        return false;
    const auto& third = tokens[i + 2].text;
    return third.contains(QLatin1Char(':')) || (third.size() == 4 && isDecimal(third));
}

} // namespace

// Drops empty lines, so the CR and LF of one CRLF don't produce a line between them. The loop runs
// one step past the text to close a last line that has no break.
QStringList FTPListingParser::listLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const auto isBreak = [](QChar c) {
        const auto u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isBreak(text[i])) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

QList<FTPEntry> FTPListingParser::parseMLSDListing(const QString& text)
{
    // MLSD times carry their own year, so no current time is needed.
    return readWholeListing(FTPListingReader::Format::mlsd, text, {});
}

QList<FTPEntry> FTPListingParser::parseLISTListing(const QString& text, const QDateTime& now)
{
    return readWholeListing(FTPListingReader::Format::list, text, now);
}

std::optional<FTPEntry> FTPListingParser::parseMLSDFacts(const QString& line)
{
    return readMLSDLine(line).entry;
}

FTPListingLine FTPListingParser::readMLSDLine(const QString& line)
{
    // The first space ends the facts, and everything after it is the name: "type=file;size=5; a b"
    // names "a b". A line that starts with the space has no facts but still has a name.
    const auto space = line.indexOf(QLatin1Char(' '));
    if (space < 0 || holdsLineFeedOrReturn(line))
        return {};
    const auto name = line.mid(space + 1);
    QHash<QString, QString> facts;
    for (const auto& piece : line.left(space).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Split once at "=", empty parts not counting: "=a=b" gives a and b, "a==b" gives a and =b.
        auto rest = piece;
        while (rest.startsWith(QLatin1Char('=')))
            rest.remove(0, 1);
        const auto equals = rest.indexOf(QLatin1Char('='));
        // Every piece is a fact: "total 5" or the rest of a cut name is no facts line.
        if (equals <= 0)
            return {};
        const auto value = rest.mid(equals + 1);
        if (value.isEmpty())
            continue;
        // Fact names are matched without regard to case; when one is repeated, the last value
        // wins.
        facts.insert(rest.left(equals).toLower(), value);
    }
    // The value is kept in the server's case as well, because a link's destination is cut from it
    // below.
    const auto typeFact = facts.value(QStringLiteral("type"));
    const auto type = typeFact.toLower();
    if (name.isEmpty())
        return {};
    // Still a listing line, so the entry pending in the reader is delivered and not taken for a
    // cut name.
    if (type == QLatin1String("cdir") || type == QLatin1String("pdir") || isDotName(name))
        return {true, std::nullopt};

    FTPEntry entry;
    entry.name = name;
    if (type == QLatin1String("dir")) {
        entry.kind = FTPEntry::Kind::directory;
    } else {
        const bool isLink = type.startsWith(QLatin1String("os.unix=slink")) ||
                            type.startsWith(QLatin1String("os.unix=symlink"));
        // A missing or unknown type reads as a file.
        entry.kind = isLink ? FTPEntry::Kind::symbolicLink : FTPEntry::Kind::file;
        entry.sizeInBytes = decimal(facts.value(QStringLiteral("size")));
    }
    if (facts.contains(QStringLiteral("modify")))
        entry.modifiedAt = parseMLSDTime(facts.value(QStringLiteral("modify")));
    if (const auto mode = facts.value(QStringLiteral("unix.mode")); !mode.isEmpty()) {
        bool ok = false;
        // The mode is octal text: "0755" sets rwxr-xr-x.
        const auto bits = mode.toUInt(&ok, 8);
        if (ok && bits <= 0xFFFF)
            entry.mode = quint16(bits);
    }
    // Takes the first fact present in the order given, so a readable name is preferred to a
    // numeric ID.
    const auto firstFact = [&](std::initializer_list<const char*> names) -> std::optional<QString> {
        for (const char* factName : names) {
            if (const auto found = facts.constFind(QLatin1String(factName)); found != facts.cend())
                return *found;
        }
        return std::nullopt;
    };
    entry.ownerName = firstFact({"unix.ownername", "unix.owner", "unix.uid"});
    entry.groupName = firstFact({"unix.groupname", "unix.group", "unix.gid"});
    static const QLatin1String slinkPrefix("os.unix=slink:");
    if (type.startsWith(slinkPrefix))
        entry.linkDestination = typeFact.mid(slinkPrefix.size());
    return FTPListingLine{true, std::move(entry)};
}

std::optional<QDateTime> FTPListingParser::parseMLSDTime(const QString& text)
{
    // A fraction after the seconds, as in "20240131120000.123", is ignored.
    const auto digits = text.left(14);
    if (digits.size() != 14 || !isDecimal(digits))
        return std::nullopt;
    return utcDate(digits.mid(0, 4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt(),
                   digits.mid(8, 2).toInt(), digits.mid(10, 2).toInt(), digits.mid(12, 2).toInt());
}

namespace {

// Finds the date first and reads the other columns relative to it, as some servers leave out the
// owner or group.
FTPListingLine readUnixLine(const QString& line, const QDateTime& now)
{
    if (holdsLineFeedOrReturn(line))
        return {};
    const auto tokens = whitespaceTokens(line);
    // The shortest form read has permissions, two columns of which the second is the size, three
    // date tokens and a name.
    if (tokens.size() < 7)
        return {};
    const auto& permissions = tokens[0].text;
    // Longer permission fields are accepted, as some systems add a mark such as "+" after the nine
    // bits.
    if (permissions.size() < 10 || !QStringLiteral("-dlbcps").contains(permissions[0]))
        return {};
    qsizetype i = 3;
    while (i + 3 < tokens.size() && !isListDate(tokens, i))
        ++i;
    if (i + 3 >= tokens.size())
        return {};
    // The name begins one separator after the date, so names with leading spaces keep them.
    auto name = line.mid(tokens[i + 2].end() + 1);
    std::optional<QString> destination;
    const auto type = permissions[0];
    if (type == QLatin1Char('l')) {
        // Only links are split at the arrow; in another item's name " -> " is ordinary text.
        if (const auto arrow = name.indexOf(QLatin1String(" -> ")); arrow >= 0) {
            destination = name.mid(arrow + 4);
            name = name.left(arrow);
        }
    }
    if (name.isEmpty())
        return {};
    if (isDotName(name))
        return {true, std::nullopt};

    FTPEntry entry;
    entry.name = name;
    entry.kind = type == QLatin1Char('d')   ? FTPEntry::Kind::directory
                 : type == QLatin1Char('l') ? FTPEntry::Kind::symbolicLink
                                            : FTPEntry::Kind::file;
    if (entry.kind != FTPEntry::Kind::directory)
        entry.sizeInBytes = decimal(tokens[i - 1].text);
    // An unreadable date leaves the field empty but keeps the entry.
    entry.modifiedAt =
        FTPListingParser::unixListDate(tokens[i].text, tokens[i + 1].text, tokens[i + 2].text, now);
    entry.mode = FTPListingParser::unixMode(permissions);
    // The date's index shows which columns exist: with owner and group it is 5 and the size is
    // token 4; with the owner alone it is 4 and the size is token 3.
    if (i >= 4)
        entry.ownerName = tokens[2].text;
    if (i >= 5)
        entry.groupName = tokens[3].text;
    entry.linkDestination = destination;
    return FTPListingLine{true, std::move(entry)};
}

} // namespace

std::optional<QDateTime> FTPListingParser::unixListDate(const QString& month, const QString& day,
                                                        const QString& yearOrTime, const QDateTime& now)
{
    const auto monthNumber = monthNumbers().value(month.toLower());
    const auto dayNumber = decimal(day).value_or(0);
    const auto clock = integerPieces(yearOrTime, QLatin1Char(':'));
    // Two numbers mean a time without a year; "2024" gives one and goes on to the year branch.
    if (clock.size() == 2) {
        const auto year = now.toUTC().date().year();
        auto date = utcDate(year, monthNumber, int(dayNumber), clock[0], clock[1]);
        if (!date)
            return std::nullopt;
        // A date more than two days ahead of now belongs to last year: on 5 January 2024, "Dec 31
        // 23:50" becomes 2023. The two days leave room for server clocks and time zones that run
        // ahead.
        if (*date > now.addSecs(172800))
            date = utcDate(year - 1, monthNumber, int(dayNumber), clock[0], clock[1]);
        return date;
    }
    const auto year = decimal(yearOrTime);
    if (!year)
        return std::nullopt;
    return utcDate(int(*year), monthNumber, int(dayNumber));
}

std::optional<quint16> FTPListingParser::unixMode(const QString& permissions)
{
    const auto bits = permissions.mid(1, 9);
    if (bits.size() != 9)
        return std::nullopt;
    quint16 mode = 0;
    for (int k = 0; k < 9; ++k) {
        const auto c = bits[k];
        // Capital S and T mark a special bit without the execute bit, so they set nothing here:
        // "-rwSr--r--" gives 04644, "-rwsr-xr-x" 04755.
        if (c != QLatin1Char('-') && c != QLatin1Char('S') && c != QLatin1Char('T'))
            mode |= quint16(1u << (8 - k));
    }
    if (bits[2] == QLatin1Char('s') || bits[2] == QLatin1Char('S'))
        mode |= 04000;
    if (bits[5] == QLatin1Char('s') || bits[5] == QLatin1Char('S'))
        mode |= 02000;
    if (bits[8] == QLatin1Char('t') || bits[8] == QLatin1Char('T'))
        mode |= 01000;
    return mode;
}

namespace {

// Reads date, time, "<DIR>" or size, then name. The checks on all of these also keep plain text
// from passing as an entry.
FTPListingLine readDOSLine(const QString& line)
{
    if (holdsLineFeedOrReturn(line))
        return {};
    const auto tokens = whitespaceTokens(line);
    if (tokens.size() < 4)
        return {};
    const auto date = integerPieces(tokens[0].text, QLatin1Char('-'));
    const auto timeToken = tokens[1].text.toUpper();
    auto clockText = timeToken;
    // Removes AM or PM, so "01:30PM" leaves "01:30" to split.
    if (clockText.endsWith(QLatin1Char('M')))
        clockText.chop(2);
    const auto clock = integerPieces(clockText, QLatin1Char(':'));
    if (date.size() != 3 || clock.size() != 2)
        return {};
    const bool isFolder = tokens[2].text.toUpper() == QLatin1String("<DIR>");
    const auto size = decimal(tokens[2].text);
    if (!isFolder && !size)
        return {};
    // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12, while 01:30 PM becomes 13:30. Times
    // without a suffix are taken as 24-hour.
    auto hour = clock[0];
    if (timeToken.endsWith(QLatin1String("PM")) && hour <= 11)
        hour += 12;
    else if (timeToken.endsWith(QLatin1String("AM")) && hour == 12)
        hour = 0;
    // Two-digit years are placed in this century: 24 becomes 2024.
    const auto year = date[2] <= 99 ? date[2] + 2000 : date[2];
    // The name runs from the fourth token to the end of the line, so spaces inside it survive.
    const auto name = line.mid(tokens[3].start);
    if (isDotName(name))
        return {true, std::nullopt};
    FTPEntry entry;
    entry.name = name;
    entry.kind = isFolder ? FTPEntry::Kind::directory : FTPEntry::Kind::file;
    if (!isFolder)
        entry.sizeInBytes = size;
    // The date's pieces come as month, day, year.
    entry.modifiedAt = utcDate(year, date[0], date[1], hour, clock[1]);
    return FTPListingLine{true, std::move(entry)};
}

} // namespace

std::optional<FTPEntry> FTPListingParser::parseUnixListLine(const QString& line, const QDateTime& now)
{
    return readUnixLine(line, now).entry;
}

std::optional<FTPEntry> FTPListingParser::parseDOSListLine(const QString& line)
{
    return readDOSLine(line).entry;
}

FTPListingLine FTPListingParser::readLISTLine(const QString& line, const QDateTime& now)
{
    auto read = readUnixLine(line, now);
    // The test is on isListingLine, not on the entry: a Unix line for "." has no entry but is
    // settled.
    if (!read.isListingLine)
        read = readDOSLine(line);
    return read;
}

} // namespace Pallesk
