#pragma once

#include "TerminalCell.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <span>
#include <vector>

namespace Pallesk {

// The terminal's cells: the visible rows of the normal and the alternate screen, and the scrollback of lines
// that scrolled off the top of the normal screen. Scrolling a whole-width region moves rows, not cells, so
// output that scrolls fast costs only the cells it writes. Lines are numbered over the scrollback (oldest
// first) followed by the screen rows.
class TerminalScreen {
public:
    TerminalScreen(int rows, int columns, int scrollbackLimit);

    [[nodiscard]] int rows() const { return m_rows; }
    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] bool isAlternate() const { return m_alternate; }

    // The pen that new glyphs and erased cells take their colours and attributes from.
    [[nodiscard]] TerminalCell& pen() { return m_pen; }

    void putGlyph(int row, int column, std::span<const char32_t> characters, int width);
    // Clears the cells of the rectangle (rows [top, bottom), columns [left, right)) to blanks in the pen's
    // colours.
    void erase(int top, int bottom, int left, int right);
    // Copies the source rectangle onto the destination rectangle of the same size.
    void moveRect(int destinationTop, int destinationLeft, int top, int bottom, int left, int right);
    // Scrolls the rectangle's contents up by `downward` rows (down when negative) and left by `rightward`
    // columns, blanking what is uncovered. Rows leaving the top of the normal screen go to the scrollback.
    void scroll(int top, int bottom, int left, int right, int downward, int rightward);
    // Changes the size; answers how many rows the content moved down (negative: up) so that the cursor can
    // follow it. Shrinking keeps the cursor's row on screen by moving top rows into the scrollback; growing
    // brings scrollback lines back.
    int resize(int rows, int columns, int cursorRow);
    void setAlternate(bool alternate);
    // Blank screens, no scrollback, default pen.
    void clearAll();

    [[nodiscard]] int scrollbackCount() const { return int(m_scrollback.size()); }
    [[nodiscard]] int lineCount() const { return scrollbackCount() + m_rows; }
    // The cells of one line; a scrollback line may be shorter than the width (trailing blanks dropped).
    [[nodiscard]] std::span<const TerminalCell> line(int index) const;
    // The line's text without trailing blanks.
    [[nodiscard]] QString lineText(int index) const;
    // The text of columns [from, to) of a line.
    [[nodiscard]] QString lineText(int index, int from, int to) const;
    // How many lines have fallen off the start of the scrollback at its limit: a line's index plus this
    // count names it for as long as it is kept, however much output scrolls meanwhile.
    [[nodiscard]] qint64 droppedLineCount() const { return m_droppedLines; }

private:
    struct Row {
        std::vector<TerminalCell> cells;
        int used = 0; // every cell at or beyond this column is a default blank
    };

    // The rows of one screen as a ring: scrolling the whole screen moves its origin instead of its rows.
    struct RowRing {
        std::vector<Row> rows;
        size_t origin = 0;

        [[nodiscard]] Row& operator[](int row) { return rows[(origin + size_t(row)) % rows.size()]; }
        [[nodiscard]] const Row& operator[](int row) const
        {
            return rows[(origin + size_t(row)) % rows.size()];
        }
        void advance(int count) { origin = (origin + size_t(count)) % rows.size(); }
        // Puts row 0 first in `rows`.
        void straighten()
        {
            std::rotate(rows.begin(), rows.begin() + std::ptrdiff_t(origin), rows.end());
            origin = 0;
        }
    };

    [[nodiscard]] RowRing& screen() { return m_alternate ? m_alternateRows : m_normalRows; }
    [[nodiscard]] const RowRing& screen() const { return m_alternate ? m_alternateRows : m_normalRows; }
    [[nodiscard]] TerminalCell blank() const;
    void clearRow(Row& row, int left, int right);
    void pushToScrollback(const Row& row);
    [[nodiscard]] Row makeRow() const;
    void resizeRows(std::vector<Row>& rows, int columns);

    int m_rows;
    int m_columns;
    int m_scrollbackLimit;
    bool m_alternate = false;
    TerminalCell m_pen;
    RowRing m_normalRows;
    RowRing m_alternateRows;
    std::deque<std::vector<TerminalCell>> m_scrollback;
    qint64 m_droppedLines = 0;
};

} // namespace Pallesk
