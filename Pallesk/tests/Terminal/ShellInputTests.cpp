/*
 * Checks the bytes typed into a shell to change its folder, and which paths are refused.
 * ShellInput::directoryChange returns the whole input line, or no value when holdsControlCharacter
 * finds a control character in the path.
 */
#include "ShellInput.h"

#include "LocalPath.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(ShellInput, DirectoryChangeClearsTheLineAndQuotesThePath)
{
    const auto input = ShellInput::directoryChange(QStringLiteral("/tmp/it's"));
    // Reading an empty optional is undefined, so the test stops here if there is no input.
    ASSERT_TRUE(input.has_value());
    // A single quote cannot stand inside single quotes, so it closes them, follows escaped and
    // opens them again: it's becomes 'it'\''s'. The carriage return at the end runs the line.
    EXPECT_EQ(*input, QByteArray("\x05\x15\x20\x63\x64\x20\x2D\x2D\x20"
                                 "\x27/tmp/it\x27\x5C\x27\x27s\x27\x0D"));
}

TEST(ShellInput, DirectoryChangeTypesANameThatIsNotUtf8AsAsciiEscapes)
{
    // The line editor would drop the lone byte 0xE9; as $'…' escapes the shell gets every byte back, the
    // quote, the backslash and the valid "é" (C3 A9) of the same path included.
    const QString path = LocalPath::fromBytes(QByteArray("/tmp/it's caf\xE9 \\ \xC3\xA9"));
    const auto input = ShellInput::directoryChange(path);
    ASSERT_TRUE(input.has_value());
    // Escapes are octal: E9 is 3 * 64 + 5 * 8 + 1, so \351. C3 and A9 become \303 and \251.
    EXPECT_EQ(*input, QByteArray("\x05\x15 cd -- $'/tmp/it\\'s caf\\351 \\\\ \\303\\251'\r"));
}

TEST(ShellInput, PathsWithControlCharactersAreNeverTyped)
{
    // C1 controls run from 0x80 to 0x9F, so 0xA0 is the first value allowed again. Some byte
    // strings are split before the "b" because a hex escape would take it as a further digit.
    const struct {
        const char* name;
        QString path;
        bool isControl;
    } cases[] = {
        {"plain", QStringLiteral("/home/me/Documents"), false},
        {"spaces and quotes", QStringLiteral("/tmp/a b/it's \"x\""), false},
        {"non-ASCII letters", QStringLiteral("/tmp/Grüße/日本"), false},
        {"latin-1 letter after C1", QString(QChar(0xA0)) + QStringLiteral("x"), false},
        {"newline", QStringLiteral("/tmp/a\nrm -rf ~"), true},
        {"carriage return", QStringLiteral("/tmp/a\rb"), true},
        {"tab", QStringLiteral("/tmp/a\tb"), true},
        {"escape", QStringLiteral("/tmp/a\x1b[2Jb"), true},
        {"Control-C", QStringLiteral("/tmp/a\x03"), true},
        {"DEL", QStringLiteral("/tmp/a\x7f"), true},
        {"C1 NEL", QStringLiteral("/tmp/a") + QChar(0x85), true},
        {"C1 CSI", QStringLiteral("/tmp/a") + QChar(0x9B), true},
        {"raw C1 byte",
         LocalPath::fromBytes(QByteArray("/tmp/a\x9B"
                                         "b")),
         true},
        {"raw high byte outside C1",
         LocalPath::fromBytes(QByteArray("/tmp/a\xA0"
                                         "b")),
         false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ShellInput::holdsControlCharacter(testCase.path), testCase.isControl) << testCase.name;
        // Both functions must agree: input exists exactly when the path holds no control
        // character.
        EXPECT_EQ(ShellInput::directoryChange(testCase.path).has_value(), !testCase.isControl)
            << testCase.name;
    }
}
