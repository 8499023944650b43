#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace Pallesk {

// The desktop's keys for the program's modifier names: Command is Ctrl, Option is Alt, Control is Meta,
// Shift is Shift. Shortcuts are written the Linux way ("Ctrl+Shift+N").
namespace KeyMapping {

inline constexpr Qt::KeyboardModifier command = Qt::ControlModifier;
inline constexpr Qt::KeyboardModifier option = Qt::AltModifier;
inline constexpr Qt::KeyboardModifier control = Qt::MetaModifier;
inline constexpr Qt::KeyboardModifier shift = Qt::ShiftModifier;

// The four modifiers that shortcuts use, without keypad and group flags.
inline constexpr Qt::KeyboardModifiers shortcutModifiers = Qt::ControlModifier | Qt::AltModifier |
                                                           Qt::MetaModifier | Qt::ShiftModifier;

struct ModifierFlags {
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;

    friend bool operator==(const ModifierFlags&, const ModifierFlags&) = default;
};

[[nodiscard]] Qt::KeyboardModifiers modifiers(const ModifierFlags& flags);
[[nodiscard]] ModifierFlags flags(Qt::KeyboardModifiers modifiers);

// The key of a menu key equivalent: one character ("n", "[", ",", " "), or a named special key ("\r",
// "\u001b", "\t", "\u007f" and the arrow, page and function keys of the private-use area). Letters map to
// their key whatever their case. Absent for an empty or unknown equivalent.
[[nodiscard]] std::optional<Qt::Key> keyForEquivalent(const QString& equivalent);

// The shortcut of a key equivalent with modifiers; an empty sequence when the key is unknown.
[[nodiscard]] QKeySequence sequence(const QString& equivalent, const ModifierFlags& flags);
[[nodiscard]] QKeySequence sequence(Qt::Key key, Qt::KeyboardModifiers modifiers);
// The shortcut of a key event (modifiers reduced to shortcutModifiers).
[[nodiscard]] QKeySequence sequence(const QKeyEvent& event);

// The text shown for a shortcut in menus and settings: "Ctrl+Shift+N", "Alt+Up", "Meta+Tab".
[[nodiscard]] QString shortcutText(const QKeySequence& sequence);

} // namespace KeyMapping

} // namespace Pallesk
