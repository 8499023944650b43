/*
 * Covers a shortcut stored as one key character and a number of modifier bits, and its ways in and
 * out: from an action, a key press or JSON, and back to a sequence, display text or JSON. Applying
 * a shortcut to an action replaces the first of its key sequences and leaves the extra ones.
 */
#include "KeyboardShortcut.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

QString character(char16_t unit)
{
    return QString(QChar(unit));
}

} // namespace

TEST(KeyboardShortcut, ItemsShortcutsInTheStoredForm)
{
    struct Case {
        QKeySequence built;
        QString key;
        quint64 modifiers;
        const char* shown;
    };
    // The bits are 0x100000 for Ctrl, 0x80000 for Alt, 0x40000 for Meta and 0x20000 for Shift. So
    // Ctrl+Shift is 0x120000, which is 1179648, and Meta+Alt is 0xC0000.
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), "n", 1179648, "Ctrl+Shift+N"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N), "n", 0x180000, "Ctrl+Alt+N"},
        {QKeySequence(Qt::META | Qt::ALT | Qt::Key_Backspace), character(0x08), 0xC0000,
         "Meta+Alt+Backspace"},
        {QKeySequence(Qt::Key_F5), character(0xF708), 0, "F5"},
        {QKeySequence(Qt::Key_F12), character(0xF70F), 0, "F12"},
        {QKeySequence(Qt::CTRL | Qt::Key_Space), " ", 0x100000, "Ctrl+Space"},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), character(0xF701), 0x100000, "Ctrl+Down"},
        {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), "[", 0x100000, "Ctrl+["},
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1)), "1", 0x100000,
         "Ctrl+1"},
    };
    for (const auto& c : cases) {
        QAction item;
        item.setShortcut(c.built);
        const auto shortcut = KeyboardShortcut::of(&item);
        ASSERT_TRUE(shortcut) << c.shown;
        EXPECT_EQ(shortcut->key, c.key) << c.shown;
        EXPECT_EQ(shortcut->modifierRawValue, c.modifiers) << c.shown;
        EXPECT_EQ(shortcut->displayString().toStdString(), c.shown);
        // The stored form has no bit for the keypad, so Ctrl+1 typed there comes back as plain
        // Ctrl+1 and the flag is masked out of the expected sequence.
        EXPECT_EQ(shortcut->sequence(),
                  QKeySequence(c.built[0].key() | (c.built[0].keyboardModifiers() & ~Qt::KeypadModifier)))
            << c.shown;
    }
    QAction none;
    EXPECT_FALSE(KeyboardShortcut::of(&none));
}

TEST(KeyboardShortcut, KeyTextsAndTheStoredJson)
{
    // Function keys run from 0xF704 on, so F35 is 0xF704 + 34 = 0xF726, and 0xF727 is the first
    // character past them.
    EXPECT_EQ(KeyboardShortcut::make(character(0xF726), 0).keyDisplayString(), "F35");
    EXPECT_TRUE(KeyboardShortcut::make(character(0xF726), 0).isFunctionKey());
    EXPECT_FALSE(KeyboardShortcut::make(character(0xF727), 0).isFunctionKey());
    EXPECT_EQ(KeyboardShortcut::make(QString(), 0).keyDisplayString(), "");
    // Only the four modifier bits, together 0x1E0000, survive; the two others are dropped, so
    // shortcuts that differ in them alone compare equal.
    EXPECT_EQ(KeyboardShortcut::make("N", 0x1E0000 | 0x10000 | 0x800000).modifierRawValue, 0x1E0000u);

    const auto shortcut = KeyboardShortcut::make("n", 1179648);
    EXPECT_EQ(QJsonDocument(shortcut.toJson().toObject()).toJson(QJsonDocument::Compact),
              R"({"key":"n","modifierRawValue":1179648})");
    // 786432 is 0xC0000, Meta+Alt. Unknown members are ignored, but a missing modifier value or a
    // key that isn't a string gives no shortcut at all.
    const QJsonObject withExtra{{"modifierRawValue", 786432}, {"key", "m"}, {"note", "kept apart"}};
    EXPECT_EQ(KeyboardShortcut::fromJson(withExtra), KeyboardShortcut::make("m", 786432));
    EXPECT_FALSE(KeyboardShortcut::fromJson(QJsonObject{{"key", "m"}}));
    EXPECT_FALSE(KeyboardShortcut::fromJson(QJsonObject{{"key", 1}, {"modifierRawValue", 0}}));
}

TEST(KeyboardShortcut, KeyPressesAndModifierKeysAlone)
{
    const QKeyEvent ctrlAltJ(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier, "j");
    EXPECT_EQ(KeyboardShortcut::fromKeyEvent(ctrlAltJ), KeyboardShortcut::make("j", 0x180000));
    // While a shortcut is being typed the modifier goes down first; it must not be taken for the
    // whole shortcut.
    const QKeyEvent ctrlAlone(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(KeyboardShortcut::fromKeyEvent(ctrlAlone));
}

TEST(KeyboardShortcut, OnlyTheFirstShortcutIsTheUsersAndTheExtraKeysStay)
{
    QAction back;
    back.setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::ALT | Qt::Key_Left),
                       QKeySequence(Qt::Key_Backspace)});
    // Afterwards Qt's own shortcut() would return Alt+Left, the first one left. Yet the item must
    // count as having none, so the cleared first place has to be remembered apart from the list.
    KeyboardShortcuts::apply(&back, std::nullopt);
    EXPECT_FALSE(KeyboardShortcut::of(&back));
    EXPECT_EQ(back.shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)}));
    KeyboardShortcuts::apply(&back, KeyboardShortcut::make("b", KeyboardShortcut::commandBit));
    EXPECT_EQ(KeyboardShortcut::of(&back), KeyboardShortcut::make("b", KeyboardShortcut::commandBit));
    // The new shortcut goes in front of the two extra keys, not in place of one.
    EXPECT_EQ(back.shortcuts().size(), 3);
    EXPECT_EQ(back.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}
