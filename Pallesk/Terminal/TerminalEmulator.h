#pragma once

#include "TerminalScreen.h"

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <vterm_keycodes.h>

#include <array>
#include <functional>
#include <memory>

struct VTerm;
struct VTermState;

namespace Pallesk {

// The terminal emulation: libvterm parses the program's output and keeps the terminal's state (cursor,
// modes, pen, scroll region, character sets); the cells live in our TerminalScreen. Keys, pastes, mouse
// events and the answers to the program's queries come out through onOutput. Used on one thread.
class TerminalEmulator {
public:
    struct Cursor {
        int row = 0;
        int column = 0;
        bool isVisible = true;
        bool blinks = true;
        enum class Shape { block, underline, bar } shape = Shape::block;
    };

    TerminalEmulator(int rows, int columns, int scrollbackLimit = 10000);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    // Bytes for the program: typed keys, pastes, mouse reports, answers to queries.
    std::function<void(const QByteArray&)> onOutput;
    // Called at the first change of the screen after takeChanges(); a view schedules one repaint for it.
    std::function<void()> onChange;
    std::function<void(const QString&)> onTitleChange;
    std::function<void()> onBell;

    // Output of the program.
    void write(const QByteArray& bytes);
    void write(const char* bytes, size_t length);

    void resize(int rows, int columns);
    // Back to the initial state: blank screen, no scrollback, default modes and pen.
    void reset();

    void sendKey(VTermKey key, VTermModifier modifiers);
    void sendCharacter(char32_t character, VTermModifier modifiers);
    // Typed text without modifiers (input methods, plain keys).
    void sendText(const QString& text);
    // Pasted text, bracketed when the program asked for it. Line breaks become carriage returns; while
    // bracketed, escape and C1 control characters are dropped so that the text cannot end the bracket and
    // run as typed commands.
    void paste(const QString& text);
    void sendMouseMove(int row, int column, VTermModifier modifiers);
    void sendMouseButton(int button, bool pressed, VTermModifier modifiers);
    void focusIn();
    void focusOut();

    [[nodiscard]] const TerminalScreen& screen() const { return m_screen; }
    [[nodiscard]] int rows() const { return m_screen.rows(); }
    [[nodiscard]] int columns() const { return m_screen.columns(); }
    [[nodiscard]] const Cursor& cursor() const { return m_cursor; }
    [[nodiscard]] const QString& title() const { return m_title; }
    // 0: the program does not want mouse events; otherwise clicks, drags or all moves.
    [[nodiscard]] int mouseMode() const { return m_mouseMode; }
    [[nodiscard]] bool isReverseVideo() const { return m_reverseVideo; }

    void setDefaultColors(QRgb foreground, QRgb background);
    [[nodiscard]] QRgb resolve(const TerminalColor& color, bool isForeground) const;

    // Whether anything changed since the last call; clears the mark.
    bool takeChanges();
    // The text of the visible rows, one line each, without trailing blanks and trailing empty lines.
    [[nodiscard]] QString screenText() const;

private:
    struct Callbacks;
    friend struct Callbacks;

    void markChanged();
    void readPalette();

    std::unique_ptr<VTerm, void (*)(VTerm*)> m_terminal;
    VTermState* m_state = nullptr;
    TerminalScreen m_screen;
    Cursor m_cursor;
    QString m_title;
    int m_mouseMode = 0;
    bool m_reverseVideo = false;
    bool m_changed = false;
    bool m_watchingPasteStart = false;
    bool m_pasteIsBracketed = false;
    QRgb m_defaultForeground = qRgb(0xE6, 0xE6, 0xE6);
    QRgb m_defaultBackground = qRgb(0x1E, 0x1E, 0x1E);
    std::array<QRgb, 256> m_palette{};
};

} // namespace Pallesk
