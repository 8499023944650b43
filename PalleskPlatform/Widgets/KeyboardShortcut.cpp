/*
 * Converts a shortcut between its stored form (a key character and modifier bits) and key
 * sequences, key events and JSON, and puts a chosen shortcut on an action. Sequences and events
 * are read through one path, fromSequence(), and the way back to a sequence goes through
 * KeyMapping. Two dynamic properties on the action carry the state: the extra keys it had before
 * its first change, and the key last applied, which of() prefers to the action's own list.
 */
#include "KeyboardShortcut.h"

#include "KeyMapping.h"

#include <QAction>
#include <QHash>
#include <QJsonObject>
#include <QKeyEvent>

namespace Pallesk {

namespace {

constexpr char16_t firstFunctionKey = 0xF704; // F1
constexpr int functionKeyCount = 35;

const char* const extraKeysProperty = "palleskExtraKeys";
const char* const userKeyProperty = "palleskUserKey";

// The stored characters of the special keys.
const QHash<int, char16_t>& specialCharacters()
{
    // Backtab shares the tab character with Tab, so Shift+Backtab is stored as a tab with the
    // Shift bit and comes back as Shift+Tab.
    static const QHash<int, char16_t> characters{
        {Qt::Key_Return, u'\r'}, {Qt::Key_Enter, 0x03},    {Qt::Key_Backspace, 0x08},
        {Qt::Key_Tab, u'\t'},    {Qt::Key_Backtab, u'\t'}, {Qt::Key_Escape, 0x1b},
        {Qt::Key_Up, 0xF700},    {Qt::Key_Down, 0xF701},   {Qt::Key_Left, 0xF702},
        {Qt::Key_Right, 0xF703}, {Qt::Key_Delete, 0xF728}, {Qt::Key_Home, 0xF729},
        {Qt::Key_End, 0xF72B},   {Qt::Key_PageUp, 0xF72C}, {Qt::Key_PageDown, 0xF72D},
    };
    return characters;
}

std::optional<QString> keyCharacter(int key)
{
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeyCount)
        return QString(QChar(char16_t(firstFunctionKey + (key - Qt::Key_F1))));
    if (const auto special = specialCharacters().constFind(key); special != specialCharacters().constEnd())
        return QString(QChar(*special));
    // Qt's keys of printable characters are their upper-case code points.
    if (key > 0x20 && key < 0x01000000) {
        // A code point above U+FFFF becomes a surrogate pair, whose first unit is not printable,
        // so such a key has no stored form. This agrees with keyForEquivalent(), which takes a
        // single unit.
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
        if (!text.isEmpty() && text.at(0).isPrint())
            return text.toLower();
    }
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    return std::nullopt;
}

quint64 modifierBits(Qt::KeyboardModifiers modifiers)
{
    const auto flags = KeyMapping::flags(modifiers);
    return (flags.command ? KeyboardShortcut::commandBit : 0) |
           (flags.option ? KeyboardShortcut::optionBit : 0) |
           (flags.control ? KeyboardShortcut::controlBit : 0) |
           (flags.shift ? KeyboardShortcut::shiftBit : 0);
}

KeyMapping::ModifierFlags flagsOf(quint64 bits)
{
    return {(bits & KeyboardShortcut::commandBit) != 0, (bits & KeyboardShortcut::optionBit) != 0,
            (bits & KeyboardShortcut::controlBit) != 0, (bits & KeyboardShortcut::shiftBit) != 0};
}

} // namespace

KeyboardShortcut KeyboardShortcut::make(const QString& key, quint64 modifierRawValue)
{
    // For example, "N" with 0x120108 becomes "n" with 0x120000, Command and Shift.
    return {key.toLower(), modifierRawValue & keptBits};
}

std::optional<KeyboardShortcut> KeyboardShortcut::of(const QAction* item)
{
    if (!item)
        return std::nullopt;
    // The recorded key wins even when it is an empty sequence. After the user's shortcut is
    // removed, an extra key moves to the front of the action's list, and shortcut() would report
    // that one as the user's.
    const QVariant user = item->property(userKeyProperty);
    return fromSequence(user.isValid() ? user.value<QKeySequence>() : item->shortcut());
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromSequence(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return std::nullopt;
    // Only the first combination of a multi-step sequence counts.
    const QKeyCombination combination = sequence[0];
    const auto key = keyCharacter(int(combination.key()));
    if (!key)
        return std::nullopt;
    return KeyboardShortcut{*key, modifierBits(combination.keyboardModifiers())};
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromKeyEvent(const QKeyEvent& event)
{
    // While a combination is being pressed, its modifiers arrive as key events of their own.
    // Those, and keys that Qt cannot identify (0 and Key_unknown), give no shortcut.
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case 0:
    case Qt::Key_unknown:
        return std::nullopt;
    default:
        break;
    }
    return fromSequence(KeyMapping::sequence(event));
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QStringLiteral("key"));
    const QJsonValue modifiers = object.value(QStringLiteral("modifierRawValue"));
    if (!key.isString() || !modifiers.isDouble())
        return std::nullopt;
    const double number = modifiers.toDouble();
    // JSON numbers are doubles, so the round trip through qint64 refuses fractions: 1179648
    // passes, while 1.5 becomes 1 and no longer matches. Negative numbers are refused because they
    // would wrap to huge unsigned values.
    if (number < 0 || number != double(qint64(number)))
        return std::nullopt;
    return KeyboardShortcut{key.toString(), quint64(qint64(number))};
}

QJsonValue KeyboardShortcut::toJson() const
{
    // QJsonValue holds signed 64-bit integers, hence the cast.
    return QJsonObject{{QStringLiteral("key"), key},
                       {QStringLiteral("modifierRawValue"), qint64(modifierRawValue)}};
}

QKeySequence KeyboardShortcut::sequence() const
{
    return KeyMapping::sequence(key, flagsOf(modifierRawValue));
}

bool KeyboardShortcut::isFunctionKey() const
{
    if (key.isEmpty())
        return false;
    const char16_t first = key.at(0).unicode();
    return first >= firstFunctionKey && first < firstFunctionKey + functionKeyCount;
}

QString KeyboardShortcut::displayString() const
{
    const QKeySequence keys = sequence();
    if (!keys.isEmpty())
        return KeyMapping::shortcutText(keys);
    // A key with no desktop key: the modifiers, then the key as it is stored.
    QString text = KeyMapping::shortcutText(
        KeyMapping::sequence(Qt::Key_A, KeyMapping::modifiers(flagsOf(modifierRawValue))));
    // The A only gave the modifiers a key to be written with, and is cut off again: "Ctrl+Shift+A"
    // leaves "Ctrl+Shift+", and a plain "A" leaves nothing.
    text.chop(1);
    return text + keyDisplayString();
}

QString KeyboardShortcut::keyDisplayString() const
{
    if (key.isEmpty())
        return {};
    const QKeySequence keys = KeyMapping::sequence(key, {});
    if (keys.isEmpty())
        return key.toUpper();
    return KeyMapping::shortcutText(keys);
}

namespace KeyboardShortcuts {

QList<QKeySequence> extraKeys(QAction* item)
{
    // The first call must come before the action's shortcuts are changed, since it takes
    // everything after the first one as extra. Built with Ctrl+C and Ctrl+Ins, an action records
    // Ctrl+Ins; once Ctrl+C is removed, reading the list afresh would find no extras.
    QVariant recorded = item->property(extraKeysProperty);
    if (!recorded.isValid()) {
        recorded = QVariant::fromValue(item->shortcuts().mid(1));
        item->setProperty(extraKeysProperty, recorded);
    }
    return recorded.value<QList<QKeySequence>>();
}

void apply(QAction* item, const std::optional<KeyboardShortcut>& shortcut)
{
    // Read before setShortcuts() below, so that the first call still sees the list the action was
    // built with.
    const auto extras = extraKeys(item);
    const QKeySequence keys = shortcut ? shortcut->sequence() : QKeySequence();
    QList<QKeySequence> all;
    if (!keys.isEmpty())
        all.append(keys);
    for (const auto& extra : extras) {
        // An extra key chosen as the user's shortcut is listed once, at the front. It stays in the
        // record, so it returns to the extras when another shortcut is applied.
        if (extra != keys)
            all.append(extra);
    }
    item->setShortcuts(all);
    // Recorded even when empty: the property is then still valid, which tells of() that the user's
    // shortcut is none.
    item->setProperty(userKeyProperty, QVariant::fromValue(keys));
}

} // namespace KeyboardShortcuts

} // namespace Pallesk
