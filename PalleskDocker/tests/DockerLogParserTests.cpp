#include "DockerLogParser.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

// One multiplexed frame: stream byte, three reserved bytes, big-endian length, payload.
QByteArray frame(char stream, const QByteArray& payload, std::optional<quint32> announced = std::nullopt)
{
    const quint32 length = announced.value_or(quint32(payload.size()));
    QByteArray header(8, '\0');
    header[0] = stream;
    header[1] = '\x7f';
    header[3] = '\xff';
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
        EXPECT_EQ(line.timestamp.has_value(), line.line.date.has_value());
        if (line.timestamp)
            text += QStringLiteral("@%1.%2").arg(line.timestamp->seconds).arg(line.timestamp->nanoseconds);
        result.append(text);
    }
    return result;
}

const QByteArray stamp = "2024-01-02T03:04:05.123456789Z";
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
        {"a lone CR stays", frame(1, "a\rb\nend\r"), true, {"a\rb|O", "end\r|O"}},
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
        {"a terminal's body is never read as frames",
         "\x01\0\0\0 a\r\nb"_qba,
         false,
         {QStringLiteral("\x01") + QChar(0) + QChar(0) + QChar(0) + " a|O", "b|O"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(DockerLogParser::parse(c.body, c.isMultiplexed)), c.lines) << c.name;

    for (int size = 0; size < 8; ++size)
        EXPECT_TRUE(DockerLogParser::parse(twoFrames.first(size), true).isEmpty()) << size << " bytes";
}

TEST(DockerLogParser, TimestampsKeepNineFractionDigitsAndReadTheZone)
{
    struct Case {
        const char* token;
        std::optional<LogTimestamp> stamp;
    };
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

    const auto line = DockerLogParser::parseLine(u"2024-01-02T03:04:05.999999999Z x", false);
    EXPECT_EQ(line.line.date, QDateTime::fromMSecsSinceEpoch(stampSeconds * 1000 + 999, Qt::UTC));
}
