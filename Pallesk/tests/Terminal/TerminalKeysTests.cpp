/*
 * Feeds a table of key presses to TerminalKeys::translate and checks what would go on to the
 * terminal. A press has one of three outcomes: bytes to send, a libvterm key with its modifiers,
 * or nothing. Text and its Control or Alt combinations give bytes, while keys such as Enter,
 * arrows and keypad digits give a libvterm key.
 */
#include "TerminalKeys.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(TerminalKeys, TranslatesKeyPressesAsTerminalsDo)
{
    // Control keeps the low five bits of a character: R is 0x52 and gives 0x12, [ is 0x5b and
    // gives 0x1b, even where Qt supplies no text. Alt puts an escape byte in front.
    const struct {
        const char* name;
        int key;
        int modifiers;
        QString text;
        std::optional<VTermKey> sentKey;
        int sentModifiers;
        QByteArray bytes;
    } cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", std::nullopt, 0, "a"},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", std::nullopt, 0, "A"},
        {"non-ASCII text", Qt::Key_unknown, Qt::NoModifier, "é", std::nullopt, 0, "\xc3\xa9"},
        {"Control-C", Qt::Key_C, Qt::ControlModifier, "\x03", std::nullopt, 0, "\x03"},
        {"Control-Shift-letter", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "", std::nullopt, 0,
         "\x12"},
        {"Control-[ is escape", Qt::Key_BracketLeft, Qt::ControlModifier, "", std::nullopt, 0, "\x1b"},
        {"Control-Space is NUL", Qt::Key_Space, Qt::ControlModifier, " ", std::nullopt, 0,
         QByteArray(1, '\0')},
        {"Alt-letter", Qt::Key_B, Qt::AltModifier, "b", std::nullopt, 0,
         "\x1b"
         "b"},
        {"Alt-Control-letter", Qt::Key_D, Qt::AltModifier | Qt::ControlModifier, "", std::nullopt, 0,
         "\x1b\x04"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", VTERM_KEY_ENTER, VTERM_MOD_NONE, ""},
        {"Shift-Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", VTERM_KEY_TAB, VTERM_MOD_SHIFT, ""},
        {"Control-Up", Qt::Key_Up, Qt::ControlModifier, "", VTERM_KEY_UP, VTERM_MOD_CTRL, ""},
        {"F5", Qt::Key_F5, Qt::NoModifier, "", VTermKey(VTERM_KEY_FUNCTION(5)), VTERM_MOD_NONE, ""},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, "7", VTERM_KEY_KP_7, VTERM_MOD_NONE, ""},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", VTERM_KEY_BACKSPACE, VTERM_MOD_NONE, ""},
        {"a modifier alone", Qt::Key_Shift, Qt::ShiftModifier, "", std::nullopt, 0, ""},
    };
    for (const auto& testCase : cases) {
        const TerminalKeyInput input =
            TerminalKeys::translate(testCase.key, testCase.modifiers, testCase.text);
        EXPECT_EQ(input.key, testCase.sentKey) << testCase.name;
        // Rows without a key carry a filler 0 for the modifiers, which is not compared.
        if (testCase.sentKey) {
            EXPECT_EQ(int(input.modifiers), testCase.sentModifiers) << testCase.name;
        }
        // Checked for key rows too: Enter arrives with the text "\r" but must leave the bytes
        // empty.
        EXPECT_EQ(input.bytes, testCase.bytes) << testCase.name;
    }
}
