/*
 * Runs a program's output through libvterm and keeps the resulting screen, cursor, title and
 * modes. Bytes given to write() come back as calls into Callbacks, which update m_screen and the
 * other members and then call markChanged(). Keys, mouse events and paste markers go the opposite
 * way: libvterm encodes them for the modes the program has set, and output() hands the bytes to
 * onOutput. This all happens synchronously, so the on… handlers can run before the method that
 * caused them returns.
 */
#include "TerminalEmulator.h"

#include <vterm.h>

#include <QStringList>

#include <algorithm>

namespace Pallesk {

namespace {

// The default test comes first because libvterm's default colours also carry a concrete value;
// read as RGB they would no longer follow a later setDefaultColors(). Direct colours are packed as
// 0xRRGGBB, so red 0x12, green 0x34, blue 0x56 give 0x123456.
TerminalColor terminalColor(const VTermColor& color, bool isForeground)
{
    if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return {};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::indexed(color.indexed.idx);
    return TerminalColor::rgb((quint32(color.rgb.red) << 16) | (quint32(color.rgb.green) << 8) |
                              color.rgb.blue);
}

void setFlag(quint16& attributes, quint16 flag, bool on)
{
    attributes = on ? quint16(attributes | flag) : quint16(attributes & ~flag);
}

} // namespace

// libvterm's state layer calls these; each forwards to the emulator given as `user`.
struct TerminalEmulator::Callbacks {
    static TerminalEmulator& self(void* user) { return *static_cast<TerminalEmulator*>(user); }

    static int putGlyph(VTermGlyphInfo* info, VTermPos position, void* user)
    {
        auto& emulator = self(user);
        size_t count = 0;
        // The character list ends at a zero or at the array's full length, whichever comes first;
        // a letter with one combining accent gives a count of 2.
        while (count < VTERM_MAX_CHARS_PER_CELL && info->chars[count] != 0)
            ++count;
        const std::span<const char32_t> characters(reinterpret_cast<const char32_t*>(info->chars), count);
        emulator.m_screen.putGlyph(position.row, position.col, characters, info->width);
        emulator.markChanged();
        return 1;
    }

    static int moveCursor(VTermPos position, VTermPos, int visible, void* user)
    {
        auto& emulator = self(user);
        emulator.m_cursor.row = position.row;
        emulator.m_cursor.column = position.col;
        // Visibility arrives here as well as through VTERM_PROP_CURSORVISIBLE; both write the same
        // field, so the latest call wins.
        emulator.m_cursor.isVisible = visible != 0;
        emulator.markChanged();
        return 1;
    }

    static int scrollRect(VTermRect rect, int downward, int rightward, void* user)
    {
        auto& emulator = self(user);
        emulator.m_screen.scroll(rect.start_row, rect.end_row, rect.start_col, rect.end_col, downward,
                                 rightward);
        emulator.markChanged();
        // A nonzero result tells libvterm the scroll is done; on 0 it would carry it out again
        // through moveRect and erase.
        return 1;
    }

    static int moveRect(VTermRect destination, VTermRect source, void* user)
    {
        auto& emulator = self(user);
        emulator.m_screen.moveRect(destination.start_row, destination.start_col, source.start_row,
                                   source.end_row, source.start_col, source.end_col);
        emulator.markChanged();
        return 1;
    }

    static int erase(VTermRect rect, int, void* user)
    {
        auto& emulator = self(user);
        emulator.m_screen.erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
        emulator.markChanged();
        return 1;
    }

    static int initPen(void* user)
    {
        // The pen is a whole cell, so assigning a fresh one drops attributes and both colours
        // together.
        self(user).m_screen.pen() = TerminalCell{};
        return 1;
    }

    static int setPenAttribute(VTermAttr attribute, VTermValue* value, void* user)
    {
        TerminalCell& pen = self(user).m_screen.pen();
        switch (attribute) {
        case VTERM_ATTR_BOLD:
            setFlag(pen.attributes, TerminalCell::bold, value->boolean);
            break;
        case VTERM_ATTR_UNDERLINE:
            // Curly underlines are shown as single ones. Both flags are written on each change, so
            // at most one stays set: bold with underline (0x05) that turns double becomes 0x09,
            // and switching underlining off clears both.
            setFlag(pen.attributes, TerminalCell::underline,
                    value->number == VTERM_UNDERLINE_SINGLE || value->number == VTERM_UNDERLINE_CURLY);
            setFlag(pen.attributes, TerminalCell::doubleUnderline, value->number == VTERM_UNDERLINE_DOUBLE);
            break;
        case VTERM_ATTR_ITALIC:
            setFlag(pen.attributes, TerminalCell::italic, value->boolean);
            break;
        case VTERM_ATTR_BLINK:
            setFlag(pen.attributes, TerminalCell::blink, value->boolean);
            break;
        case VTERM_ATTR_REVERSE:
            setFlag(pen.attributes, TerminalCell::reverse, value->boolean);
            break;
        case VTERM_ATTR_STRIKE:
            setFlag(pen.attributes, TerminalCell::strike, value->boolean);
            break;
        case VTERM_ATTR_FOREGROUND:
            pen.foreground = terminalColor(value->color, true);
            break;
        case VTERM_ATTR_BACKGROUND:
            pen.background = terminalColor(value->color, false);
            break;
        default:
            break;
        }
        return 1;
    }

    static int setTerminalProperty(VTermProp property, VTermValue* value, void* user)
    {
        auto& emulator = self(user);
        switch (property) {
        case VTERM_PROP_CURSORVISIBLE:
            emulator.m_cursor.isVisible = value->boolean;
            break;
        case VTERM_PROP_CURSORBLINK:
            emulator.m_cursor.blinks = value->boolean;
            break;
        case VTERM_PROP_CURSORSHAPE:
            // Shapes other than underline and left bar fall back to the block.
            emulator.m_cursor.shape =
                value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? Cursor::Shape::underline
                : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? Cursor::Shape::bar
                                                                   : Cursor::Shape::block;
            break;
        case VTERM_PROP_ALTSCREEN:
            emulator.m_screen.setAlternate(value->boolean);
            break;
        case VTERM_PROP_TITLE:
            // A null string is taken as an empty title.
            emulator.m_title = QString::fromUtf8(value->string ? value->string : "");
            if (emulator.onTitleChange)
                emulator.onTitleChange(emulator.m_title);
            break;
        case VTERM_PROP_REVERSE:
            emulator.m_reverseVideo = value->boolean;
            break;
        case VTERM_PROP_MOUSE:
            emulator.m_mouseMode = value->number;
            break;
        default:
            // Answering 0 tells libvterm that the property was not taken, and returning here skips
            // markChanged().
            return 0;
        }
        emulator.markChanged();
        return 1;
    }

    static int bell(void* user)
    {
        auto& emulator = self(user);
        if (emulator.onBell)
            emulator.onBell();
        return 1;
    }

    static int resize(int rows, int columns, VTermPos* delta, void* user)
    {
        auto& emulator = self(user);
        // The screen answers by how many rows the content moved, and libvterm adds that to its own
        // cursor row, so the cursor stays with its line. m_cursor.row still holds the row from
        // before the resize at this point.
        delta->row = emulator.m_screen.resize(rows, columns, emulator.m_cursor.row);
        emulator.markChanged();
        return 1;
    }

    static int setLineInfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }

    static void output(const char* bytes, size_t length, void* user)
    {
        auto& emulator = self(user);
        // The flag is up only while paste() calls vterm_keyboard_start_paste, so bytes arriving
        // now are the opening paste marker, which libvterm sends only when the program has asked
        // for bracketed paste.
        if (emulator.m_watchingPasteStart) {
            emulator.m_pasteIsBracketed = true;
        }
        if (emulator.onOutput)
            emulator.onOutput(QByteArray(bytes, qsizetype(length)));
    }

    // The entries are positional and must follow the field order of VTermStateCallbacks. initPen
    // and bell have the same signature, so swapping those two would still compile. libvterm keeps
    // the pointer rather than a copy, hence the static storage.
    static constexpr VTermStateCallbacks table = {
        putGlyph,        moveCursor,          scrollRect, moveRect, erase,       initPen,
        setPenAttribute, setTerminalProperty, bell,       resize,   setLineInfo,
    };
};

// Sizes are raised to at least 1 for libvterm and the screen alike, so the two start with equal
// dimensions. libvterm keeps `this` as its user pointer, so the emulator must stay at one address.
TerminalEmulator::TerminalEmulator(int rows, int columns, int scrollbackLimit)
    : m_terminal(vterm_new(std::max(1, rows), std::max(1, columns)), vterm_free),
      m_screen(std::max(1, rows), std::max(1, columns), scrollbackLimit)
{
    vterm_set_utf8(m_terminal.get(), 1);
    vterm_output_set_callback(m_terminal.get(), Callbacks::output, this);
    m_state = vterm_obtain_state(m_terminal.get());
    vterm_state_set_callbacks(m_state, &Callbacks::table, this);
    // Bold text in palette colours 0 to 7 is switched to 8 to 15 by libvterm itself, so the pen
    // already receives the bright index.
    vterm_state_set_bold_highbright(m_state, 1);
    // The reset must follow the callback registration, since it reports the initial pen and
    // properties through those callbacks.
    vterm_state_reset(m_state, 1);
    setDefaultColors(m_defaultForeground, m_defaultBackground);
    readPalette();
    m_changed = false; // a blank screen: the first change of its own is the first one reported
}

TerminalEmulator::~TerminalEmulator() = default;

// Copies libvterm's palette as screen colours, so that resolve() can look an index up without
// calling libvterm.
void TerminalEmulator::readPalette()
{
    for (int index = 0; index < int(m_palette.size()); ++index) {
        VTermColor color;
        vterm_state_get_palette_color(m_state, index, &color);
        vterm_state_convert_color_to_rgb(m_state, &color);
        m_palette[size_t(index)] = qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
    }
}

void TerminalEmulator::markChanged()
{
    if (m_changed)
        return;
    // Set before the call, so a handler that calls takeChanges() right away clears the flag and
    // the next change is reported again.
    m_changed = true;
    if (onChange)
        onChange();
}

// Answers whether something changed since the last call and re-arms onChange; without this call
// later changes stay unreported.
bool TerminalEmulator::takeChanges()
{
    return std::exchange(m_changed, false);
}

void TerminalEmulator::write(const QByteArray& bytes)
{
    write(bytes.constData(), size_t(bytes.size()));
}

// The chunk may end anywhere: libvterm keeps its parser state, so an escape sequence split over
// two calls is completed by the second.
void TerminalEmulator::write(const char* bytes, size_t length)
{
    if (length > 0)
        vterm_input_write(m_terminal.get(), bytes, length);
}

void TerminalEmulator::resize(int rows, int columns)
{
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    if (rows == m_screen.rows() && columns == m_screen.columns())
        return;
    // m_screen is not resized here but in the resize callback, which libvterm calls from within
    // vterm_set_size, so both change together.
    vterm_set_size(m_terminal.get(), rows, columns);
}

void TerminalEmulator::reset()
{
    // This comes first because the reset calls back into m_screen and m_cursor; what it leaves
    // there is then overwritten below.
    vterm_state_reset(m_state, 1);
    m_screen.clearAll();
    m_cursor = Cursor{};
    // The title is emptied directly, without a call to onTitleChange.
    m_title.clear();
    m_mouseMode = 0;
    m_reverseVideo = false;
    setDefaultColors(m_defaultForeground, m_defaultBackground);
    markChanged();
}

// The bytes depend on modes the program has set, such as application cursor keys, so the encoding
// is left to libvterm; the result leaves through output().
void TerminalEmulator::sendKey(VTermKey key, VTermModifier modifiers)
{
    vterm_keyboard_key(m_terminal.get(), key, modifiers);
}

void TerminalEmulator::sendCharacter(char32_t character, VTermModifier modifiers)
{
    vterm_keyboard_unichar(m_terminal.get(), uint32_t(character), modifiers);
}

// Goes straight to onOutput as UTF-8, past libvterm, so no key encoding or modifier applies.
void TerminalEmulator::sendText(const QString& text)
{
    if (!text.isEmpty() && onOutput)
        onOutput(text.toUtf8());
}

// Sends the text between libvterm's paste markers. Whether the program wants markers is learned by
// watching if the start call produces output, as output() records in m_pasteIsBracketed.
void TerminalEmulator::paste(const QString& text)
{
    m_pasteIsBracketed = false;
    m_watchingPasteStart = true;
    vterm_keyboard_start_paste(m_terminal.get());
    m_watchingPasteStart = false;

    QString cleaned = text;
    // Pairs are replaced before single line feeds; the other way round "a\r\nb" would become
    // "a\r\rb", two returns instead of one.
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    cleaned.replace(u'\n', u'\r');
    if (m_pasteIsBracketed) {
        // Inside a bracketed paste, a pasted ESC [ 201 ~ would end the bracket early and the rest
        // would read as typed keys. C1 characters go too, as U+009B is the one-character form of
        // ESC [.
        cleaned.removeIf([](QChar character) {
            const char16_t unit = character.unicode();
            return unit == 0x1B || (unit >= 0x80 && unit <= 0x9F);
        });
    }
    sendText(cleaned);
    vterm_keyboard_end_paste(m_terminal.get());
}

void TerminalEmulator::sendMouseMove(int row, int column, VTermModifier modifiers)
{
    vterm_mouse_move(m_terminal.get(), row, column, modifiers);
}

void TerminalEmulator::sendMouseButton(int button, bool pressed, VTermModifier modifiers)
{
    vterm_mouse_button(m_terminal.get(), button, pressed, modifiers);
}

void TerminalEmulator::focusIn()
{
    vterm_state_focus_in(m_state);
}

void TerminalEmulator::focusOut()
{
    vterm_state_focus_out(m_state);
}

// Cells in a default colour store only that fact, and resolve() reads these members when asked, so
// text already on the screen takes the new colours without being rewritten.
void TerminalEmulator::setDefaultColors(QRgb foreground, QRgb background)
{
    m_defaultForeground = foreground;
    m_defaultBackground = background;
    VTermColor vtermForeground;
    VTermColor vtermBackground;
    vterm_color_rgb(&vtermForeground, uint8_t(qRed(foreground)), uint8_t(qGreen(foreground)),
                    uint8_t(qBlue(foreground)));
    vterm_color_rgb(&vtermBackground, uint8_t(qRed(background)), uint8_t(qGreen(background)),
                    uint8_t(qBlue(background)));
    vterm_state_set_default_colors(m_state, &vtermForeground, &vtermBackground);
    markChanged();
}

QRgb TerminalEmulator::resolve(const TerminalColor& color, bool isForeground) const
{
    switch (color.kind) {
    case TerminalColor::Kind::indexed:
        // The mask keeps the index within 0 to 255.
        return m_palette[color.value & 0xFF];
    case TerminalColor::Kind::rgb:
        return qRgb(int((color.value >> 16) & 0xFF), int((color.value >> 8) & 0xFF), int(color.value & 0xFF));
    case TerminalColor::Kind::standard:
        break;
    }
    return isForeground ? m_defaultForeground : m_defaultBackground;
}

QString TerminalEmulator::screenText() const
{
    QStringList lines;
    const int first = m_screen.scrollbackCount();
    for (int row = 0; row < m_screen.rows(); ++row)
        lines.append(m_screen.lineText(first + row));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

} // namespace Pallesk
