#include "TerminalScreen.h"

#include <algorithm>

namespace Pallesk {

TerminalScreen::TerminalScreen(int rows, int columns, int scrollbackLimit)
    : m_rows(std::max(1, rows)), m_columns(std::max(1, columns)),
      m_scrollbackLimit(std::max(0, scrollbackLimit))
{
    m_normalRows.rows.assign(size_t(m_rows), makeRow());
    m_alternateRows.rows.assign(size_t(m_rows), makeRow());
}

TerminalScreen::Row TerminalScreen::makeRow() const
{
    return Row{std::vector<TerminalCell>(size_t(m_columns)), 0};
}

TerminalCell TerminalScreen::blank() const
{
    TerminalCell cell;
    cell.foreground = m_pen.foreground;
    cell.background = m_pen.background;
    return cell;
}

void TerminalScreen::putGlyph(int row, int column, std::span<const char32_t> characters, int width)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    Row& target = screen()[row];
    auto& cells = target.cells;
    // Writing over either half of a wide character leaves the other half blank.
    if (cells[size_t(column)].width == 0 && column > 0)
        cells[size_t(column) - 1] = blank();
    if (cells[size_t(column)].width == 2 && column + 1 < m_columns)
        cells[size_t(column) + 1] = blank();

    TerminalCell cell = m_pen;
    cell.text = {};
    std::copy_n(characters.begin(), std::min(characters.size(), cell.text.size()), cell.text.begin());
    cell.width = quint8(width == 2 && column + 1 < m_columns ? 2 : 1);
    cells[size_t(column)] = cell;
    if (cell.width == 2) {
        TerminalCell rightHalf = blank();
        rightHalf.width = 0;
        cells[size_t(column) + 1] = rightHalf;
    }
    target.used = std::max(target.used, column + cell.width);
}

void TerminalScreen::clearRow(Row& row, int left, int right)
{
    left = std::clamp(left, 0, m_columns);
    right = std::clamp(right, left, m_columns);
    auto& cells = row.cells;
    if (left > 0 && left < m_columns && cells[size_t(left)].width == 0)
        cells[size_t(left) - 1] = blank();
    if (right < m_columns && cells[size_t(right)].width == 0)
        cells[size_t(right)] = blank();

    const TerminalCell cleared = blank();
    if (cleared.background.kind == TerminalColor::Kind::standard) {
        // Blanks without a background colour: cells beyond `used` look the same already.
        const int end = std::min(right, row.used);
        if (left < end)
            std::fill(cells.begin() + left, cells.begin() + end, cleared);
        if (right >= row.used)
            row.used = std::min(row.used, left);
        return;
    }
    std::fill(cells.begin() + left, cells.begin() + right, cleared);
    row.used = std::max(row.used, right);
}

void TerminalScreen::erase(int top, int bottom, int left, int right)
{
    top = std::clamp(top, 0, m_rows);
    bottom = std::clamp(bottom, top, m_rows);
    auto& rows = screen();
    for (int row = top; row < bottom; ++row)
        clearRow(rows[row], left, right);
}

void TerminalScreen::moveRect(int destinationTop, int destinationLeft, int top, int bottom, int left,
                              int right)
{
    const int height = bottom - top;
    const int width = right - left;
    if (height <= 0 || width <= 0)
        return;
    auto& rows = screen();
    const auto copyRow = [&](int offset) {
        auto& source = rows[top + offset].cells;
        Row& destination = rows[destinationTop + offset];
        const auto from = source.begin() + left;
        const auto to = destination.cells.begin() + destinationLeft;
        if (&source == &destination.cells && destinationLeft > left)
            std::copy_backward(from, from + width, to + width);
        else
            std::copy(from, from + width, to);
        destination.used = std::max(destination.used, destinationLeft + width);
    };
    if (destinationTop > top) {
        for (int offset = height - 1; offset >= 0; --offset)
            copyRow(offset);
    } else {
        for (int offset = 0; offset < height; ++offset)
            copyRow(offset);
    }
}

void TerminalScreen::scroll(int top, int bottom, int left, int right, int downward, int rightward)
{
    top = std::clamp(top, 0, m_rows);
    bottom = std::clamp(bottom, top, m_rows);
    left = std::clamp(left, 0, m_columns);
    right = std::clamp(right, left, m_columns);
    const int height = bottom - top;
    const int width = right - left;
    if (height == 0 || width == 0 || (downward == 0 && rightward == 0))
        return;
    if (std::abs(downward) >= height || std::abs(rightward) >= width) {
        if (downward > 0 && top == 0 && left == 0 && right == m_columns && !m_alternate) {
            for (int row = 0; row < height; ++row)
                pushToScrollback(m_normalRows[row]);
        }
        erase(top, bottom, left, right);
        return;
    }

    auto& rows = screen();
    if (rightward == 0 && left == 0 && right == m_columns) {
        if (downward > 0 && top == 0 && !m_alternate) {
            for (int row = 0; row < downward; ++row)
                pushToScrollback(rows[row]);
        }
        if (top == 0 && bottom == m_rows) {
            // The whole screen: turn the ring and blank the rows that come round.
            rows.advance(downward > 0 ? downward : m_rows + downward);
        } else if (downward > 0) {
            // Whole rows of a region: move each kept row up; the ones left at the bottom are blanked.
            for (int row = top; row < bottom - downward; ++row)
                std::swap(rows[row], rows[row + downward]);
        } else {
            for (int row = bottom - 1; row >= top - downward; --row)
                std::swap(rows[row], rows[row + downward]);
        }
        if (downward > 0)
            erase(bottom - downward, bottom, 0, m_columns);
        else
            erase(top, top - downward, 0, m_columns);
        return;
    }

    const int rowsKept = height - std::abs(downward);
    const int columnsKept = width - std::abs(rightward);
    const int sourceTop = downward > 0 ? top + downward : top;
    const int destinationTop = downward > 0 ? top : top - downward;
    const int sourceLeft = rightward > 0 ? left + rightward : left;
    const int destinationLeft = rightward > 0 ? left : left - rightward;
    moveRect(destinationTop, destinationLeft, sourceTop, sourceTop + rowsKept, sourceLeft,
             sourceLeft + columnsKept);
    if (downward > 0)
        erase(bottom - downward, bottom, left, right);
    else if (downward < 0)
        erase(top, top - downward, left, right);
    if (rightward > 0)
        erase(top, bottom, right - rightward, right);
    else if (rightward < 0)
        erase(top, bottom, left, left - rightward);
}

void TerminalScreen::pushToScrollback(const Row& row)
{
    if (m_scrollbackLimit == 0) {
        ++m_droppedLines;
        return;
    }
    std::vector<TerminalCell> line;
    if (int(m_scrollback.size()) >= m_scrollbackLimit) {
        line = std::move(m_scrollback.front());
        m_scrollback.pop_front();
        ++m_droppedLines;
    }
    int length = std::min(row.used, int(row.cells.size()));
    while (length > 0 && row.cells[size_t(length) - 1].isBlank())
        --length;
    line.assign(row.cells.begin(), row.cells.begin() + length);
    m_scrollback.push_back(std::move(line));
}

void TerminalScreen::resizeRows(std::vector<Row>& rows, int columns)
{
    for (Row& row : rows) {
        row.cells.resize(size_t(columns));
        row.used = std::min(row.used, columns);
        if (columns > 0 && row.cells[size_t(columns) - 1].width == 2)
            row.cells[size_t(columns) - 1] = TerminalCell{};
    }
}

int TerminalScreen::resize(int rows, int columns, int cursorRow)
{
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    cursorRow = std::clamp(cursorRow, 0, m_rows - 1);
    m_normalRows.straighten();
    m_alternateRows.straighten();
    resizeRows(m_normalRows.rows, columns);
    resizeRows(m_alternateRows.rows, columns);
    m_columns = columns;

    int delta = 0;
    const auto shrink = [&](std::vector<Row>& screenRows, bool isShown, bool keepsScrollback) {
        int moved = 0;
        // Rows below the cursor go first, then rows from the top (into the scrollback where there is one).
        while (int(screenRows.size()) > rows && (!isShown || int(screenRows.size()) - 1 > cursorRow))
            screenRows.pop_back();
        while (int(screenRows.size()) > rows) {
            if (keepsScrollback)
                pushToScrollback(screenRows.front());
            screenRows.erase(screenRows.begin());
            ++moved;
        }
        return moved;
    };
    const auto grow = [&](std::vector<Row>& screenRows, bool pullsScrollback) {
        int pulled = 0;
        while (pullsScrollback && int(screenRows.size()) < rows && !m_scrollback.empty()) {
            Row row{std::move(m_scrollback.back()), 0};
            m_scrollback.pop_back();
            row.used = int(row.cells.size());
            row.cells.resize(size_t(columns));
            screenRows.insert(screenRows.begin(), std::move(row));
            ++pulled;
        }
        while (int(screenRows.size()) < rows)
            screenRows.push_back(Row{std::vector<TerminalCell>(size_t(columns)), 0});
        return pulled;
    };

    if (rows < m_rows) {
        const int movedNormal = shrink(m_normalRows.rows, !m_alternate, true);
        const int movedAlternate = shrink(m_alternateRows.rows, m_alternate, false);
        delta = -(m_alternate ? movedAlternate : movedNormal);
    } else if (rows > m_rows) {
        const int pulled = grow(m_normalRows.rows, !m_alternate);
        grow(m_alternateRows.rows, false);
        delta = m_alternate ? 0 : pulled;
    }
    m_rows = rows;
    return delta;
}

void TerminalScreen::setAlternate(bool alternate)
{
    if (alternate == m_alternate)
        return;
    m_alternate = alternate;
    if (alternate) {
        for (Row& row : m_alternateRows.rows) {
            std::fill(row.cells.begin(), row.cells.end(), TerminalCell{});
            row.used = 0;
        }
    }
}

void TerminalScreen::clearAll()
{
    m_pen = TerminalCell{};
    m_alternate = false;
    m_droppedLines += qint64(m_scrollback.size());
    m_scrollback.clear();
    m_normalRows = RowRing{std::vector<Row>(size_t(m_rows), makeRow()), 0};
    m_alternateRows = RowRing{std::vector<Row>(size_t(m_rows), makeRow()), 0};
}

std::span<const TerminalCell> TerminalScreen::line(int index) const
{
    const int scrollback = scrollbackCount();
    if (index < 0 || index >= lineCount())
        return {};
    if (index < scrollback)
        return m_scrollback[size_t(index)];
    return screen()[index - scrollback].cells;
}

QString TerminalScreen::lineText(int index, int from, int to) const
{
    const auto cells = line(index);
    QString text;
    const int end = std::min(to, int(cells.size()));
    for (int column = std::max(0, from); column < end; ++column) {
        const TerminalCell& cell = cells[size_t(column)];
        if (cell.width == 0)
            continue;
        if (cell.text[0] == 0) {
            text.append(u' ');
            continue;
        }
        for (const char32_t character : cell.text) {
            if (character == 0)
                break;
            text.append(QString::fromUcs4(&character, 1));
        }
    }
    return text;
}

QString TerminalScreen::lineText(int index) const
{
    QString text = lineText(index, 0, m_columns);
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u' ')
        --length;
    text.truncate(length);
    return text;
}

} // namespace Pallesk
