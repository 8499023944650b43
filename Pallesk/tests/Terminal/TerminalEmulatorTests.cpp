/*
 * Feeds a terminal emulator the bytes a program would print and checks the screen, the scrollback
 * and the cursor. Its replies, keys and pastes leave through onOutput, which the tests collect in
 * a byte array. Modes switched on by written sequences, such as application cursor keys, change
 * what later keys and pastes send. Positions in escape sequences count from 1, those in the
 * emulator's own functions from 0.
 */
#include "TerminalEmulator.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

QString lineOf(const TerminalEmulator& emulator, int row)
{
    return emulator.screen().lineText(emulator.screen().scrollbackCount() + row);
}

// The reference leads into the emulator's own lines, so use it before the next write or resize.
const TerminalCell& cellAt(const TerminalEmulator& emulator, int row, int column)
{
    return emulator.screen().line(emulator.screen().scrollbackCount() + row)[size_t(column)];
}

} // namespace

TEST(TerminalEmulator, ShowsTextAndFollowsCursorMovements)
{
    TerminalEmulator emulator(5, 20);
    // X goes to row 1, column 3 and turns "hello" into "heXlo". The last word is five bytes but
    // three characters, so the cursor ends at column 3.
    emulator.write("hello\r\nworld\x1b[1;3HX\x1b[3;1H\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(emulator.screenText(), QStringLiteral("heXlo\nworld\nété"));
    EXPECT_EQ(emulator.cursor().row, 2);
    EXPECT_EQ(emulator.cursor().column, 3);

    emulator.write("\x1b[2;1H\x1b[2K");
    // A cleared row between others stays as an empty line, while empty rows at the end are left
    // out of the text.
    EXPECT_EQ(emulator.screenText(), QStringLiteral("heXlo\n\nété"));
}

TEST(TerminalEmulator, ScrolledLinesGoToTheScrollbackInOrder)
{
    TerminalEmulator emulator(3, 10, 4);
    for (int line = 1; line <= 8; ++line)
        emulator.write(QByteArray::number(line) + "\r\n");
    EXPECT_EQ(emulator.screenText(), QStringLiteral("7\n8"));
    const auto& screen = emulator.screen();
    ASSERT_EQ(screen.scrollbackCount(), 4); // the limit
    EXPECT_EQ(screen.lineText(0), QStringLiteral("3"));
    EXPECT_EQ(screen.lineText(3), QStringLiteral("6"));
    EXPECT_EQ(screen.droppedLineCount(), 2);
}

TEST(TerminalEmulator, ScrollRegionsAndInsertedLinesMoveOnlyTheirRows)
{
    TerminalEmulator emulator(5, 10);
    emulator.write("a\r\nb\r\nc\r\nd\r\ne");
    // Region rows 2-4; scrolling it up leaves rows 1 and 5 alone and keeps nothing in the scrollback.
    emulator.write("\x1b[2;4r\x1b[4;1H\n");
    EXPECT_EQ(emulator.screenText(), QStringLiteral("a\nc\nd\n\ne"));
    EXPECT_EQ(emulator.screen().scrollbackCount(), 0);
    // Insert a line at row 2 inside the region.
    emulator.write("\x1b[2;1H\x1b[L");
    // The new line pushes c and d down within the region. The empty row 4 falls out at its lower
    // edge, so e stays where it was.
    EXPECT_EQ(emulator.screenText(), QStringLiteral("a\n\nc\nd\ne"));
    // Delete two characters in the middle of a row (a rectangle move inside one row).
    emulator.write("\x1b[r\x1b[1;1Habcdef\x1b[1;2H\x1b[2P");
    // The region is lifted first. Two characters deleted from column 2 of "abcdef" are b and c,
    // which leaves "adef".
    EXPECT_EQ(lineOf(emulator, 0), QStringLiteral("adef"));
}

TEST(TerminalEmulator, KeepsColoursAndAttributesOfThePen)
{
    TerminalEmulator emulator(3, 20);
    emulator.setDefaultColors(qRgb(1, 2, 3), qRgb(4, 5, 6));
    // Code 31 sets foreground 1 and 44 background 4; the colour 10, 20, 30 is 0A141E in hex. Code
    // 0 drops everything set before, so the "n" is a plain cell.
    emulator.write("\x1b[31mr\x1b[1;38;2;10;20;30mt\x1b[0;4;44mu\x1b[0mn");
    EXPECT_EQ(cellAt(emulator, 0, 0).foreground, TerminalColor::indexed(1));
    EXPECT_EQ(cellAt(emulator, 0, 1).foreground, TerminalColor::rgb(0x0A141E));
    EXPECT_TRUE(cellAt(emulator, 0, 1).attributes & TerminalCell::bold);
    EXPECT_EQ(cellAt(emulator, 0, 2).background, TerminalColor::indexed(4));
    EXPECT_TRUE(cellAt(emulator, 0, 2).attributes & TerminalCell::underline);
    EXPECT_EQ(cellAt(emulator, 0, 3), (TerminalCell{{U'n'}, {}, {}, 0, 1}));
    // An unset colour resolves to the default foreground or background, as the second argument
    // says. A direct colour is the same for both.
    EXPECT_EQ(emulator.resolve({}, true), qRgb(1, 2, 3));
    EXPECT_EQ(emulator.resolve({}, false), qRgb(4, 5, 6));
    EXPECT_EQ(emulator.resolve(TerminalColor::rgb(0x0A141E), true), qRgb(10, 20, 30));

    // Erasing with a background colour fills the cells with it.
    emulator.write("\x1b[2;1H\x1b[42m\x1b[K\x1b[0m");
    // Column 19 is the last one, so the fill reached the end of the row.
    EXPECT_EQ(cellAt(emulator, 1, 19).background, TerminalColor::indexed(2));
}

TEST(TerminalEmulator, WideCharactersTakeTwoCells)
{
    TerminalEmulator emulator(2, 10);
    // The literal is split because the hex escape would take the "b" as another digit.
    emulator.write("a\xe6\x97\xa5"
                   "b");
    EXPECT_EQ(lineOf(emulator, 0), QStringLiteral("a日b"));
    // The left cell holds the character with width 2, the right one has width 0. The cursor is at
    // 1 + 2 + 1 = 4.
    EXPECT_EQ(cellAt(emulator, 0, 1).width, 2);
    EXPECT_EQ(cellAt(emulator, 0, 2).width, 0);
    EXPECT_EQ(emulator.cursor().column, 4);
    // Writing over the right half clears the left one.
    emulator.write("\x1b[1;3Hx");
    // Column 3 in the sequence is index 2, the right half. Half a character cannot stay, so the
    // left cell becomes blank.
    EXPECT_EQ(lineOf(emulator, 0), QStringLiteral("a xb"));
}

TEST(TerminalEmulator, AlternateScreenLeavesTheNormalOneAsItWas)
{
    TerminalEmulator emulator(3, 10);
    emulator.write("shell$ ls");
    emulator.write("\x1b[?1049h\x1b[Hfull screen");
    EXPECT_TRUE(emulator.screen().isAlternate());
    // The text has 11 characters on 10 columns, so its last letter wraps to the second row.
    EXPECT_EQ(emulator.screenText(), QStringLiteral("full scree\nn"));
    emulator.write("\x1b[?1049l");
    EXPECT_FALSE(emulator.screen().isAlternate());
    EXPECT_EQ(emulator.screenText(), QStringLiteral("shell$ ls"));
    // The cursor returns with the screen, to the place after the nine characters of "shell$ ls".
    EXPECT_EQ(emulator.cursor().column, 9);
}

TEST(TerminalEmulator, ResizingKeepsTheCursorLineOnScreen)
{
    TerminalEmulator emulator(4, 10);
    emulator.write("1\r\n2\r\n3\r\n4");
    emulator.resize(2, 10);
    // Two rows are lost at the top, not at the bottom: 1 and 2 go to the scrollback and the cursor
    // moves from row 3 to row 1 with its line.
    EXPECT_EQ(emulator.screenText(), QStringLiteral("3\n4"));
    EXPECT_EQ(emulator.cursor().row, 1);
    ASSERT_EQ(emulator.screen().scrollbackCount(), 2);
    // Growing again brings the lines back from the scrollback.
    emulator.resize(4, 10);
    EXPECT_EQ(emulator.screenText(), QStringLiteral("1\n2\n3\n4"));
    EXPECT_EQ(emulator.cursor().row, 3);
    emulator.write("5");
    // The cursor came back with its column too, so the next character lands right after the 4.
    EXPECT_EQ(lineOf(emulator, 3), QStringLiteral("45"));

    emulator.resize(4, 3);
    EXPECT_EQ(emulator.columns(), 3);
    EXPECT_EQ(lineOf(emulator, 3), QStringLiteral("45"));
}

TEST(TerminalEmulator, AnswersQueriesAndSendsKeysThroughItsOutput)
{
    TerminalEmulator emulator(5, 20);
    QByteArray output;
    emulator.onOutput = [&](const QByteArray& bytes) { output += bytes; };

    emulator.write("\x1b[3;7H\x1b[6n");
    // The reply counts from 1 like the request, so it repeats 3 and 7.
    EXPECT_EQ(output, QByteArray("\x1b[3;7R"));

    output.clear();
    emulator.sendKey(VTERM_KEY_UP, VTERM_MOD_NONE);
    emulator.sendCharacter(U'c', VTERM_MOD_CTRL);
    emulator.sendCharacter(U'x', VTERM_MOD_ALT);
    emulator.sendText(QStringLiteral("é"));
    // In order: the arrow, Control-C as byte 3, Alt as an escape before the letter, and the "é" in
    // UTF-8.
    EXPECT_EQ(output, QByteArray("\x1b[A\x03\x1bx\xc3\xa9"));

    // With application cursor keys on, arrows use SS3.
    output.clear();
    emulator.write("\x1b[?1h");
    emulator.sendKey(VTERM_KEY_UP, VTERM_MOD_NONE);
    EXPECT_EQ(output, QByteArray("\x1bOA"));
}

TEST(TerminalEmulator, PastesAreBracketedOnlyWhenAskedAndCannotEndTheBracket)
{
    TerminalEmulator emulator(5, 20);
    QByteArray output;
    emulator.onOutput = [&](const QByteArray& bytes) { output += bytes; };

    emulator.paste(QStringLiteral("one\ntwo\r\n"));
    // Line breaks are sent as the Return key would send them, and a pair of carriage return and
    // newline becomes a single one.
    EXPECT_EQ(output, QByteArray("one\rtwo\r"));

    output.clear();
    emulator.write("\x1b[?2004h");
    emulator.paste(QStringLiteral("ls\x1b[201~rm -rf x\n") + QChar(0x9B) + QStringLiteral("y"));
    // The escape and the 0x9B character are removed from the pasted text. What is left of its end
    // marker is the plain text "[201~", so only the last marker closes the bracket.
    EXPECT_EQ(output, QByteArray("\x1b[200~ls[201~rm -rf x\ry\x1b[201~"));
}

TEST(TerminalEmulator, ResetClearsScreenScrollbackAndModes)
{
    TerminalEmulator emulator(2, 10);
    QByteArray output;
    emulator.onOutput = [&](const QByteArray& bytes) { output += bytes; };
    // Sets up what the reset has to undo: a line in the scrollback, application cursor keys and a
    // title.
    emulator.write("a\r\nb\r\nc\x1b[?1h\x1b]2;Title\x07");
    EXPECT_EQ(emulator.title(), QStringLiteral("Title"));
    emulator.reset();
    EXPECT_EQ(emulator.screenText(), QString());
    EXPECT_EQ(emulator.screen().scrollbackCount(), 0);
    EXPECT_EQ(emulator.cursor().row, 0);
    emulator.sendKey(VTERM_KEY_UP, VTERM_MOD_NONE);
    // The arrow is back in its normal form. With the mode still on it would be sent as "\x1bOA".
    EXPECT_EQ(output, QByteArray("\x1b[A"));
}

TEST(TerminalEmulator, ReportsTheFirstChangeOnlyUntilChangesAreTaken)
{
    TerminalEmulator emulator(2, 10);
    int changes = 0;
    emulator.onChange = [&] { ++changes; };
    // Takes any change left from the construction, so that the next write counts as the first.
    emulator.takeChanges();
    emulator.write("abc");
    emulator.write("def");
    // The second write comes while the first change is still waiting to be taken, so it is not
    // reported again.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(emulator.takeChanges());
    EXPECT_FALSE(emulator.takeChanges());
    emulator.write("g");
    EXPECT_EQ(changes, 2);
}
