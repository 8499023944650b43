/*
 * Checks how DockerLogParser turns a raw log body into lines of visible text, each with its stream
 * and, where there is one, its time stamp. Bodies are put together byte by byte with frame(),
 * parsed, and flattened by described() into short strings that compare as lists. Further tables
 * give single lines to visibleText() and single tokens to parseTimestamp(), which helps to tell
 * which step broke a body. The stamp text and stampSeconds name the same instant and have to
 * change together.
 */
#include "DockerLogParser.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// One multiplexed frame: stream byte, three reserved bytes, big-endian length, payload.
QByteArray frame(char stream, const QByteArray& payload, std::optional<quint32> announced = std::nullopt)
{
    // An announced length replaces the real one in the header only, so a frame can promise 100
    // bytes and carry 3.
    const quint32 length = announced.value_or(quint32(payload.size()));
    QByteArray header(8, '\0');
    header[0] = stream;
    // Two of the reserved bytes are not zero, so a parser that counted them into the length or
    // insisted on zeros would fail here.
    header[1] = '\x7f';
    header[3] = '\xff';
    // The shifts are 24, 16, 8 and 0, so a length of 100 is written as the bytes 0, 0, 0, 100.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = char(length >> (24 - 8 * i));
    return header + payload;
}

// Each line as "text|E" (standard error) or "text|O", and "@seconds.nanoseconds" when it has a stamp.
QStringList described(const QList<DockerLogParser::TimestampedLine>& lines)
{
    QStringList result;
    for (const auto& line : lines) {
        QString text = line.line.text + (line.line.isError ? QStringLiteral("|E") : QStringLiteral("|O"));
        // The exact stamp and the date must be present or absent together; checking it here covers
        // the lines of all body cases.
        EXPECT_EQ(line.timestamp.has_value(), line.line.date.has_value());
        if (line.timestamp)
            text += QStringLiteral("@%1.%2").arg(line.timestamp->seconds).arg(line.timestamp->nanoseconds);
        result.append(text);
    }
    return result;
}

const QByteArray stamp = "2024-01-02T03:04:05.123456789Z";
// Midnight UTC of 2 January 2024 is 1704153600, and 03:04:05 adds 11045 seconds.
constexpr qint64 stampSeconds = 1704164645;

struct BodyCase {
    const char* name;
    QByteArray body;
    bool isMultiplexed;
    QStringList lines;
};

} // namespace

TEST(DockerLogParser, BodiesBecomeLines)
{
    const QString at = QStringLiteral("@%1.123456789").arg(stampSeconds);
    const QByteArray twoFrames = frame(1, "out\n") + frame(2, "err\n");
    // In "ab\rc" the c overwrites the a and the b survives, giving "cb". A stamp is peeled off
    // only with a space after it: then even an empty text is kept as a line, while a stamp alone
    // stays as the text. The terminal's body begins like a frame header whose bytes 4 to 7
    // announce 0x20610D0A bytes; read that way, it would yield just "b" instead of two lines.
    const QList<BodyCase> cases = {
        {"two streams", twoFrames, true, {"out|O", "err|E"}},
        {"stream bytes other than 2 are output",
         frame(0, "a\n") + frame(3, "b\n") + frame('\xff', "c\n"),
         true,
         {"a|O", "b|O", "c|O"}},
        {"1 to 7 bytes after the last frame are ignored",
         twoFrames + QByteArray(7, '\2'),
         true,
         {"out|O", "err|E"}},
        {"an empty frame is followed at once", frame(2, "") + frame(1, "x\n"), true, {"x|O"}},
        {"a frame cut short gives what is there",
         frame(1, "a\n") + frame(2, "cut", 100),
         true,
         {"a|O", "cut|E"}},
        {"each frame splits on its own", frame(1, "hal") + frame(1, "f\n"), true, {"hal|O", "f|O"}},
        {"CRLF is one break, blank lines vanish", frame(1, "a\r\nb\n\n\r\nc"), true, {"a|O", "b|O", "c|O"}},
        {"a lone CR goes back to the start", frame(1, "ab\rc\nend\r"), true, {"cb|O", "end|O"}},
        {"invalid UTF-8 is replaced",
         frame(1, "x\xff"
                  "y\n"),
         true,
         {QStringLiteral("x\uFFFDy|O")}},
        {"stamps are peeled off",
         frame(2, stamp + " hello  world\n" + stamp + " \n"),
         true,
         {"hello  world|E" + at, "|E" + at}},
        {"a first word that is no stamp stays",
         frame(1, "hello world\n" + stamp + "\n"),
         true,
         {"hello world|O", QString::fromLatin1(stamp) + "|O"}},
        {"a terminal's body is never read as frames", "\x01\0\0\0 a\r\nb"_qba, false, {" a|O", "b|O"}},
        {"a line of controls alone shows nothing", frame(1, "\x1b[2K\r\nx\n"), true, {"x|O"}},
        {"a terminal's colours are dropped", stamp + " \x1b[1;31mred\x1b[0m\r\n"_qba, false, {"red|O" + at}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(DockerLogParser::parse(c.body, c.isMultiplexed)), c.lines) << c.name;

    // A header takes 8 bytes, so 0 to 7 bytes yield no line, although the stream byte may already
    // be there.
    for (int size = 0; size < 8; ++size)
        EXPECT_TRUE(DockerLogParser::parse(twoFrames.first(size), true).isEmpty()) << size << " bytes";
}

TEST(DockerLogParser, TerminalOutputShowsAsATerminalShowsIt)
{
    // Some literals are split because a hex escape takes in all hex digits that follow: "\x07a"
    // would be the single character 0x7a, not BEL and an a.
    const struct {
        const char* name;
        QString line;
        QString shown;
    } cases[] = {
        {"colours", QStringLiteral("\x1b[31merror\x1b[0m: \x1b[1;38;5;208mdisk\x1b[m full"),
         QStringLiteral("error: disk full")},
        {"a private mode and erasing", QStringLiteral("\x1b[?25l\x1b[2Kready\x1b[?25h"),
         QStringLiteral("ready")},
        {"a window title, ended by BEL or ST",
         QStringLiteral("\x1b]0;title\x07"
                        "a\x1b]2;t\x1b\\b"),
         QStringLiteral("ab")},
        {"a link", QStringLiteral("\x1b]8;;https://example.org\x1b\\site\x1b]8;;\x1b\\"),
         QStringLiteral("site")},
        {"short sequences and a character set",
         QStringLiteral("\x1b(B\x1b"
                        "7x\x1b"
                        "8\x1b=y"),
         QStringLiteral("xy")},
        {"C1 forms", QStringLiteral("\u009b31mz\u009b0m\u009d0;t\u009cq"), QStringLiteral("zq")},
        {"a sequence cut at the end", QStringLiteral("left\x1b[3"), QStringLiteral("left")},
        {"a lone ESC at the end", QStringLiteral("left\x1b"), QStringLiteral("left")},
        {"progress overwritten", QStringLiteral("10%\r20%\r100%"), QStringLiteral("100%")},
        {"a shorter overwrite keeps the rest", QStringLiteral("abcdef\rXY"), QStringLiteral("XYcdef")},
        {"backspace",
         QStringLiteral("ab\x08"
                        "c"),
         QStringLiteral("ac")},
        {"other controls vanish, a tab stays",
         QStringLiteral("a\x07\x00"
                        "b\x7f\tc"),
         QStringLiteral("ab\tc")},
        {"text beyond the BMP", QStringLiteral("x\U0001F600\ry"), QStringLiteral("y\U0001F600")},
        {"plain text", QStringLiteral("plain [31m text"), QStringLiteral("plain [31m text")},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DockerLogParser::visibleText(test.line), test.shown) << test.name;
}

TEST(DockerLogParser, TimestampsKeepNineFractionDigitsAndReadTheZone)
{
    struct Case {
        const char* token;
        std::optional<LogTimestamp> stamp;
    };
    // The two stamps with an offset are the same instant as the others: 05:34:05 less 2:30 is
    // 03:04:05, and 22:04:05 plus five hours is 03:04:05 on the next day. Digits past the ninth
    // are cut, and ".5" is scaled to 500000000. A token without a zone, with an impossible date or
    // hour, or with a point but no digits is no stamp.
    const QList<Case> cases = {
        {"1970-01-01T00:00:00Z", LogTimestamp{0, 0}},
        {"2024-01-02T03:04:05.123456789Z", LogTimestamp{stampSeconds, 123456789}},
        {"2024-01-02T03:04:05.123456789999Z", LogTimestamp{stampSeconds, 123456789}},
        {"2024-01-02T03:04:05.000000001Z", LogTimestamp{stampSeconds, 1}},
        {"2024-01-02T03:04:05.5Z", LogTimestamp{stampSeconds, 500000000}},
        {"2024-01-02T05:34:05.5+02:30", LogTimestamp{stampSeconds, 500000000}},
        {"2024-01-01T22:04:05-0500", LogTimestamp{stampSeconds, 0}},
        {"2024-01-02T03:04:05", std::nullopt},
        {"2024-02-30T03:04:05Z", std::nullopt},
        {"2024-01-02T24:04:05Z", std::nullopt},
        {"2024-01-02T03:04:05.Z", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DockerLogParser::parseTimestamp(QString::fromLatin1(c.token)), c.stamp) << c.token;

    // The date holds whole milliseconds and is cut, not rounded: .999999999 gives 999 and must not
    // move on to the next second.
    const auto line = DockerLogParser::parseLine(u"2024-01-02T03:04:05.999999999Z x", false);
    EXPECT_EQ(line.line.date, QDateTime::fromMSecsSinceEpoch(stampSeconds * 1000 + 999, Qt::UTC));
}
