#pragma once

#include <QByteArray>
#include <QString>

#include <vterm_keycodes.h>

#include <optional>

namespace Pallesk {

// What one key press sends to the terminal's program: a key for the emulator to encode (cursor keys,
// function keys, Enter...), or bytes to send as they are (text, control characters, Alt as an escape
// prefix), or nothing.
struct TerminalKeyInput {
    std::optional<VTermKey> key;
    VTermModifier modifiers = VTERM_MOD_NONE;
    QByteArray bytes;

    [[nodiscard]] bool isEmpty() const { return !key && bytes.isEmpty(); }
};

namespace TerminalKeys {

// Translates a key press (a Qt::Key, Qt::KeyboardModifiers and the text the keyboard produced).
[[nodiscard]] TerminalKeyInput translate(int key, int modifiers, const QString& text);

} // namespace TerminalKeys

} // namespace Pallesk
