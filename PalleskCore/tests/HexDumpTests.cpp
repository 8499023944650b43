/*
 * Pins down the exact text of a hex dump, down to its spaces. A row is an eight-digit offset, the
 * bytes in hex and a text column, with two spaces between them. HexDump::line makes one row,
 * HexDump::lines splits longer input into rows joined by newlines, and bytesPerLine picks how many
 * bytes fit a given width.
 */
#include "HexDump.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

// Counts up from first, so sequence(17, 0x61) runs from "a" to "q" (0x71).
QByteArray sequence(int count, int first = 0)
{
    QByteArray bytes;
    for (int index = 0; index < count; ++index)
        bytes.append(static_cast<char>(first + index));
    return bytes;
}

TEST(HexDumpTests, BytesPerLine)
{
    // The limits are the widths of full rows: 8 + 2 + 11 + 2 + 4 = 27 for 4 bytes, 43 for 8, and
    // 76 for 16, which has an extra space in the middle. Below 27 the answer stays 4.
    const struct {
        int columns;
        int expected;
    } cases[] = {{0, 4}, {27, 4}, {42, 4}, {43, 8}, {75, 8}, {76, 16}, {500, 16}};
    for (const auto& row : cases)
        EXPECT_EQ(HexDump::bytesPerLine(row.columns), row.expected) << row.columns;
}

TEST(HexDumpTests, FullLinesHaveTheClassicLayout)
{
    const auto bytes = QByteArray("0123456789ABCDEF");
    const auto text = HexDump::lines(bytes, 16, 0);
    EXPECT_EQ(text,
              QStringLiteral("00000000  30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46  0123456789ABCDEF"));
    EXPECT_EQ(text.size(), 76);

    const auto eight = HexDump::lines(bytes.left(8), 8, 0);
    EXPECT_EQ(eight, QStringLiteral("00000000  30 31 32 33 34 35 36 37  01234567"));
    EXPECT_EQ(eight.size(), 43);

    const auto four = HexDump::lines(bytes.left(4), 4, 0);
    EXPECT_EQ(four, QStringLiteral("00000000  30 31 32 33  0123"));
    EXPECT_EQ(four.size(), 27);
}

TEST(HexDumpTests, AShortLastLineKeepsTheTextColumnAligned)
{
    // Here the offset comes before the row width, while lines takes the width first. The hex
    // column is 48 wide and three bytes fill 8 of it, so 40 spaces follow and the text starts at
    // 10 + 48 + 2 = 60.
    const auto line = HexDump::line(QByteArray("\x41\x0A\x7E", 3), 16, 16);
    EXPECT_EQ(line,
              QStringLiteral("00000010  41 0A 7E") + QString(40, QLatin1Char(' ')) + QStringLiteral("  A.~"));
    EXPECT_EQ(line.size(), 63);
    EXPECT_EQ(line.indexOf(QStringLiteral("A.~")), 60) << "the text column starts where a full line's does";
}

TEST(HexDumpTests, LinesAndOffsets)
{
    // No bytes give no row at all, not a lone offset.
    EXPECT_EQ(HexDump::lines({}, 16, 0), QString());
    EXPECT_EQ(HexDump::lines({}, 16, 4096), QString());

    const auto one = HexDump::lines(sequence(16, 0x61), 16, 0);
    EXPECT_FALSE(one.contains(QLatin1Char('\n')));

    const auto two = HexDump::lines(sequence(17, 0x61), 16, 0).split(QLatin1Char('\n'));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(1),
              QStringLiteral("00000010  71") + QString(46, QLatin1Char(' ')) + QStringLiteral("  q"));

    EXPECT_TRUE(HexDump::lines(sequence(3), 16, 4096).startsWith(QStringLiteral("00001000  ")));
    EXPECT_TRUE(HexDump::lines(sequence(3), 16, 0xABCDEF12).startsWith(QStringLiteral("ABCDEF12  ")));
    // The rows start at 8, 12 and 16, so the third shows 10 in hex.
    const auto offsets = HexDump::lines(sequence(12), 4, 8).split(QLatin1Char('\n'));
    EXPECT_EQ(offsets.size(), 3);
    EXPECT_TRUE(offsets.at(2).startsWith(QStringLiteral("00000010  08 09 0A 0B  ")));
}

TEST(HexDumpTests, TextColumnShowsOnlyPrintableAscii)
{
    // The length is passed because the first byte is a NUL. 20 and 7E are the two ends of the
    // printable range, and their neighbours 1F and 7F become dots.
    const QByteArray bytes("\x00\x1F\x20\x7E\x7F\x80\xFF\x41", 8);
    const auto line = HexDump::line(bytes, 0, 8);
    EXPECT_TRUE(line.endsWith(QStringLiteral("  .. ~...A"))) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("00000000  00 1F 20 7E 7F 80 FF 41")));
}

} // namespace
} // namespace Pallesk
