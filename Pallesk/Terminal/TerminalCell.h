#pragma once

#include <QtGlobal>

#include <array>

namespace Pallesk {

// A colour as the emulator gives it: the default foreground or background, one of the 256 palette entries,
// or a direct RGB value (0xRRGGBB). Resolved to a screen colour only when drawn.
struct TerminalColor {
    enum class Kind : quint8 { standard, indexed, rgb };

    Kind kind = Kind::standard;
    quint32 value = 0; // palette index or 0xRRGGBB

    [[nodiscard]] static TerminalColor indexed(int index) { return {Kind::indexed, quint32(index)}; }
    [[nodiscard]] static TerminalColor rgb(quint32 rgb) { return {Kind::rgb, rgb & 0xFFFFFFu}; }

    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

// One character cell of the terminal: its text (a character and up to two combining marks; empty for a blank
// or for the right half of a wide character), its width in columns and its pen.
struct TerminalCell {
    enum Attribute : quint16 {
        bold = 1 << 0,
        italic = 1 << 1,
        underline = 1 << 2,
        doubleUnderline = 1 << 3,
        blink = 1 << 4,
        reverse = 1 << 5,
        strike = 1 << 6,
    };

    std::array<char32_t, 3> text{};
    TerminalColor foreground;
    TerminalColor background;
    quint16 attributes = 0;
    quint8 width = 1; // 2 for a wide character, 0 for the cell its right half covers

    [[nodiscard]] bool isBlank() const
    {
        return text[0] == 0 && background.kind == TerminalColor::Kind::standard && width == 1 &&
               (attributes & (reverse | underline | doubleUnderline | strike)) == 0;
    }

    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

} // namespace Pallesk
