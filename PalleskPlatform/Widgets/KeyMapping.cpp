/*
 * Turns stored key equivalents and modifier flags into Qt keys, modifiers and key sequences. An
 * equivalent is resolved to a key and its flags to Qt modifiers, and both meet in the overload
 * that builds the QKeySequence; key events pass through that same overload, so a pressed key and a
 * stored one compare alike. The only data kept is a constant table, built on first use.
 */
#include "KeyMapping.h"

#include <QHash>
#include <QKeyEvent>

namespace Pallesk::KeyMapping {

namespace {

// Menu key equivalents that name special keys rather than characters.
const QHash<char16_t, Qt::Key>& specialKeys()
{
    // Return and Backspace each have two characters here, so the table cannot simply be inverted
    // to get a key's stored character.
    static const QHash<char16_t, Qt::Key> keys{
        {u'\r', Qt::Key_Return},      {u'\n', Qt::Key_Return},       {0x03, Qt::Key_Enter},
        {0x1b, Qt::Key_Escape},       {u'\t', Qt::Key_Tab},          {0x19, Qt::Key_Backtab},
        {0x7f, Qt::Key_Backspace},    {0x08, Qt::Key_Backspace},     {0xF700, Qt::Key_Up},
        {0xF701, Qt::Key_Down},       {0xF702, Qt::Key_Left},        {0xF703, Qt::Key_Right},
        {0xF728, Qt::Key_Delete},     {0xF729, Qt::Key_Home},        {0xF72B, Qt::Key_End},
        {0xF72C, Qt::Key_PageUp},     {0xF72D, Qt::Key_PageDown},
    };
    return keys;
}

constexpr char16_t firstFunctionKey = 0xF704; // F1; F1 to F35 follow in order

} // namespace

Qt::KeyboardModifiers modifiers(const ModifierFlags& flags)
{
    Qt::KeyboardModifiers result;
    if (flags.command)
        result |= command;
    if (flags.option)
        result |= option;
    if (flags.control)
        result |= control;
    if (flags.shift)
        result |= shift;
    return result;
}

ModifierFlags flags(Qt::KeyboardModifiers modifiers)
{
    return {modifiers.testFlag(command), modifiers.testFlag(option), modifiers.testFlag(control),
            modifiers.testFlag(shift)};
}

std::optional<Qt::Key> keyForEquivalent(const QString& equivalent)
{
    // Counts UTF-16 units, so a character outside the basic plane (a surrogate pair) is refused as
    // well.
    if (equivalent.size() != 1)
        return std::nullopt;
    const char16_t unit = equivalent.at(0).unicode();
    if (const auto special = specialKeys().constFind(unit); special != specialKeys().constEnd())
        return *special;
    // The 35 keys end at 0xF726, just below Delete's 0xF728. For example, 0xF708 is 4 past F1 and
    // gives F5.
    if (unit >= firstFunctionKey && unit < firstFunctionKey + 35)
        return Qt::Key(Qt::Key_F1 + (unit - firstFunctionKey));
    const QChar character(unit);
    if (character.isNull() || !character.isPrint() || character.isSurrogate())
        return std::nullopt;
    // Qt's keys for printable characters are their upper-case code points.
    return Qt::Key(character.toUpper().unicode());
}

QKeySequence sequence(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The mask drops the keypad flag, so Ctrl with the keypad's 5 gives the same sequence as
    // Ctrl+5.
    return QKeySequence(QKeyCombination(modifiers & shortcutModifiers, key));
}

QKeySequence sequence(const QString& equivalent, const ModifierFlags& flags)
{
    const auto key = keyForEquivalent(equivalent);
    if (!key)
        return {};
    return sequence(*key, modifiers(flags));
}

QKeySequence sequence(const QKeyEvent& event)
{
    return sequence(Qt::Key(event.key()), event.modifiers());
}

QString shortcutText(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

} // namespace Pallesk::KeyMapping
