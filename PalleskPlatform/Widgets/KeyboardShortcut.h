#pragma once

#include <QJsonValue>
#include <QKeySequence>
#include <QString>

#include <optional>

class QAction;
class QKeyEvent;

namespace Pallesk {

// One keyboard shortcut as the program stores it: the key as a menu key equivalent in lower case (a
// printable character, or one of the characters of the special keys: U+000D Return, U+0003 Enter, U+0008
// Backspace, U+0009 Tab, U+001B Escape, the arrows U+F700-U+F703, F1-F35 as U+F704-U+F726, U+F728 Delete,
// U+F729 Home, U+F72B End, U+F72C Page Up, U+F72D Page Down) and a set of modifier bits. The bits keep their
// stored values: Shift 0x20000, Control 0x40000 (the Meta key), Option 0x80000 (Alt) and Command 0x100000
// (Ctrl); every other bit is dropped. Stored as {"key": "n", "modifierRawValue": 1179648} (Ctrl+Shift+N) and
// shown the desktop's way ("Ctrl+Shift+N").
struct KeyboardShortcut {
    static constexpr quint64 shiftBit = 0x20000;
    static constexpr quint64 controlBit = 0x40000;
    static constexpr quint64 optionBit = 0x80000;
    static constexpr quint64 commandBit = 0x100000;
    static constexpr quint64 keptBits = 0x1E0000;

    QString key;
    quint64 modifierRawValue = 0;

    // Keeps only the four modifier bits and the key in lower case.
    [[nodiscard]] static KeyboardShortcut make(const QString& key, quint64 modifierRawValue);

    // The user's shortcut of a menu item: its first shortcut (the others are the desktop's extra keys);
    // absent when it has none.
    [[nodiscard]] static std::optional<KeyboardShortcut> of(const QAction* item);
    // The shortcut of one key combination; absent for an empty sequence or a key with no stored form.
    [[nodiscard]] static std::optional<KeyboardShortcut> fromSequence(const QKeySequence& sequence);
    // The key press as a shortcut (modifier keys alone give none).
    [[nodiscard]] static std::optional<KeyboardShortcut> fromKeyEvent(const QKeyEvent& event);
    // Needs both members; other members are ignored.
    [[nodiscard]] static std::optional<KeyboardShortcut> fromJson(const QJsonValue& value);

    [[nodiscard]] QJsonValue toJson() const;
    [[nodiscard]] QKeySequence sequence() const;
    // "Ctrl+Shift+N", "F5", "Ctrl+Space".
    [[nodiscard]] QString displayString() const;
    // The key's own part of it: "N", "F12", "Backspace", "Space"; empty for no key.
    [[nodiscard]] QString keyDisplayString() const;
    // Whether the key is one of F1 to F35.
    [[nodiscard]] bool isFunctionKey() const;

    friend bool operator==(const KeyboardShortcut&, const KeyboardShortcut&) = default;
};

// The user's shortcut of an item: the first of its shortcuts; the items keep their extra keys after it.
// Sets the item's first shortcut (none removes only that one), keeping the extra keys the item was built
// with (KeyboardShortcuts::extraKeys).
namespace KeyboardShortcuts {

// The keys of an item beyond its first one, as the item was built (recorded on the item once).
[[nodiscard]] QList<QKeySequence> extraKeys(QAction* item);
void apply(QAction* item, const std::optional<KeyboardShortcut>& shortcut);

} // namespace KeyboardShortcuts

} // namespace Pallesk
