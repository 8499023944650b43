/*
 * Translates between a platform-neutral key description, a character plus four modifier flags, and
 * Qt's key sequences. The table goes from description to sequence to displayed text, so a wrong
 * step on either side shows in the text.
 */
#include "KeyMapping.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Pallesk;
using Flags = KeyMapping::ModifierFlags;

TEST(KeyMapping, ModifierNamesMapToTheDesktopsKeys)
{
    // The flags stand in the order Ctrl, Alt, Meta, Shift on this desktop, as the three rows and
    // the reverse call below show.
    EXPECT_EQ(KeyMapping::modifiers(Flags{true, false, false, false}), Qt::KeyboardModifiers(Qt::ControlModifier));
    EXPECT_EQ(KeyMapping::modifiers(Flags{false, true, false, false}), Qt::KeyboardModifiers(Qt::AltModifier));
    EXPECT_EQ(KeyMapping::modifiers(Flags{false, false, true, false}), Qt::KeyboardModifiers(Qt::MetaModifier));
    EXPECT_EQ(KeyMapping::flags(Qt::ControlModifier | Qt::ShiftModifier), (Flags{true, false, false, true}));
}

TEST(KeyMapping, ShortcutsAreWrittenTheLinuxWay)
{
    struct Case {
        QString equivalent;
        Flags flags;
        const char* text;
    };
    // Letter case carries no Shift: "n" and "N" give the same key, and Shift comes from the fourth
    // flag alone. Function keys count up from 0xF704 for F1, so 0xF704 + 4 is F5.
    const Case cases[] = {
        {"n", {true, false, false, true}, "Ctrl+Shift+N"},
        {"N", {true, false, false, false}, "Ctrl+N"},
        {QString(QChar(0xF700)), {true, false, false, false}, "Ctrl+Up"},
        {QString(QChar(0xF701)), {false, true, false, false}, "Alt+Down"},
        {"\t", {false, false, true, false}, "Meta+Tab"},
        {"[", {true, false, false, true}, "Ctrl+Shift+["},
        {",", {true, false, false, false}, "Ctrl+,"},
        {QString(QChar(0x7f)), {true, false, false, false}, "Ctrl+Backspace"},
        {"\r", {false, false, false, false}, "Return"},
        {QString(QChar(0xF704 + 4)), {false, false, false, false}, "F5"},
        {" ", {true, true, false, false}, "Ctrl+Alt+Space"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyMapping::shortcutText(KeyMapping::sequence(c.equivalent, c.flags)), QString::fromLatin1(c.text))
            << c.text;
    // A shortcut is exactly one character; none or two give an empty sequence rather than a guess.
    EXPECT_TRUE(KeyMapping::sequence(QString(), {}).isEmpty());
    EXPECT_TRUE(KeyMapping::sequence(QStringLiteral("ab"), {}).isEmpty());
}

TEST(KeyMapping, KeyEventsGiveTheirShortcut)
{
    // The keypad flag tells where a key sits and would keep the sequence from equalling Ctrl+T, so
    // it is dropped.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(KeyMapping::sequence(event), QKeySequence(Qt::CTRL | Qt::Key_T));
}
