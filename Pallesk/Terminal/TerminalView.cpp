/*
 * Draws a terminal session's screen in a scroll area and turns keys, input-method text, mouse and
 * wheel into input for its program. Output is drawn in batches: the first change starts a short
 * timer, and frameDue then takes the changes, adjusts the scroll bar and repaints. Two line
 * numberings are in play: the scroll bar's value indexes the lines now held, while selections add
 * the count of dropped lines so that they stay on their text. Mouse events go to the program while
 * it asks for them, unless Shift is held or a selection drag is under way.
 */
#include "TerminalView.h"

#include "TerminalKeys.h"
#include "TerminalSession.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace Pallesk {

namespace {

constexpr int frameMilliseconds = 16;
constexpr int linesPerWheelStep = 3;

VTermModifier terminalModifiers(Qt::KeyboardModifiers modifiers)
{
    return VTermModifier(((modifiers & Qt::ShiftModifier) ? VTERM_MOD_SHIFT : 0) |
                         ((modifiers & Qt::ControlModifier) ? VTERM_MOD_CTRL : 0) |
                         ((modifiers & Qt::AltModifier) ? VTERM_MOD_ALT : 0));
}

// Decides what a double click takes as one word: besides letters and digits, marks common in
// paths, addresses and options, so `--color=auto` is one word. A blank cell holds 0 and ends a
// word.
bool isWordCharacter(char32_t character)
{
    if (character == 0)
        return false;
    const QString text = QString::fromUcs4(&character, 1);
    return text.at(0).isLetterOrNumber() || QStringLiteral("-_./~:@%+=#?&").contains(text);
}

} // namespace

TerminalView::TerminalView(TerminalSession* session, QWidget* parent)
    : QAbstractScrollArea(parent), m_session(session)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole area
    // it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);

    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameMilliseconds);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &TerminalView::frameDue);
    // A running timer is not restarted, so steady output is drawn about every 16 ms instead of
    // being put off until it stops.
    connect(session, &TerminalSession::screenChanged, this, [this] {
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
    });
    connect(session, &TerminalSession::bell, this, [] { QApplication::beep(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_followsOutput = value == verticalScrollBar()->maximum();
        viewport()->update();
    });

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(12);
    font.setWeight(QFont::Normal);
    setTerminalFont(font);
    m_caret = palette().color(QPalette::Highlight);
    applyColors();
    // Whatever changed before this view existed is drawn by its first paint; later changes are reported.
    m_session->emulator().takeChanges();
}

void TerminalView::setTerminalFont(const QFont& font)
{
    m_font = font;
    m_font.setStyleHint(QFont::TypeWriter);
    // Kerning would shift letters off the grid, as paintEvent draws runs of ASCII as whole
    // strings.
    m_font.setKerning(false);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    m_italicFont = m_font;
    m_italicFont.setItalic(true);
    updateCellSize();
}

void TerminalView::setCaretColor(const QColor& color)
{
    m_caret = color;
    viewport()->update();
}

// Derives the cell from the plain font; bold and italic text is placed on the same grid. Both
// sides are at least 1, since sizes and mouse positions are divided by them. The height is rounded
// up so that rows begin on whole pixels.
void TerminalView::updateCellSize()
{
    const QFontMetricsF metrics(m_font);
    m_cellWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_cellHeight = std::max(1, int(std::ceil(metrics.lineSpacing())));
    m_ascent = int(std::ceil(metrics.ascent()));
    updateTerminalSize();
    viewport()->update();
}

// The emulator gets the same two colors, because paintEvent asks it to resolve the colors of
// cells.
void TerminalView::applyColors()
{
    m_foreground = palette().color(QPalette::Text);
    m_background = palette().color(QPalette::Base);
    m_session->emulator().setDefaultColors(m_foreground.rgb(), m_background.rgb());
    viewport()->update();
}

void TerminalView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_caret = palette().color(QPalette::Highlight);
        applyColors();
    } else if (event->type() == QEvent::FontChange) {
        updateCellSize();
    }
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateTerminalSize();
}

// Fits whole cells into the viewport: 800 by 600 pixels with cells of 8 by 17 give 100 columns and
// 35 rows, with 5 pixels left below. A tiny viewport still gives 1 row and 2 columns. The scroll
// bar is updated too, since its page step is the row count.
void TerminalView::updateTerminalSize()
{
    const QSize area = viewport()->size();
    const int rows = std::max(1, area.height() / m_cellHeight);
    const int columns = std::max(2, int(area.width() / m_cellWidth));
    m_session->resize(rows, columns, area.width(), area.height());
    updateScrollBar();
}

void TerminalView::frameDue()
{
    // Taking the changes lets the session report the next one; without it screenChanged would not
    // come again and the view would stand still.
    m_session->emulator().takeChanges();
    updateScrollBar();
    viewport()->update();
}

void TerminalView::flushChanges()
{
    // The pending frame is stopped because its work is done here; repaint draws at once, where
    // update would wait for the event loop.
    m_frameTimer.stop();
    frameDue();
    viewport()->repaint();
}

qint64 TerminalView::droppedLines() const
{
    return m_session->emulator().screen().droppedLineCount();
}

// Brings the scroll bar in line with the lines held. Value 0 puts the oldest scrollback line at
// the top, and the maximum shows the live screen.
void TerminalView::updateScrollBar()
{
    const auto& screen = m_session->emulator().screen();
    QScrollBar* bar = verticalScrollBar();
    // Read before setRange, which may clamp the value.
    const int oldValue = bar->value();
    const qint64 dropped = droppedLines();
    {
        // The valueChanged handler would take the values set here for the user's scrolling and
        // change m_followsOutput.
        const QSignalBlocker blocker(bar);
        bar->setRange(0, screen.scrollbackCount());
        bar->setPageStep(screen.rows());
        bar->setSingleStep(1);
        // When not following, the view stays on its text: if it stood at 500 and 20 lines were
        // dropped from the top, the same text is now at 480. If that text was itself dropped, the
        // view ends up at 0.
        if (m_followsOutput)
            bar->setValue(bar->maximum());
        else
            bar->setValue(int(std::max<qint64>(0, oldValue - (dropped - m_droppedBefore))));
    }
    m_droppedBefore = dropped;
}

int TerminalView::topLine() const
{
    return verticalScrollBar()->value();
}

// Sets the flag itself because valueChanged is not emitted when the bar is already at its maximum.
void TerminalView::scrollToBottom()
{
    m_followsOutput = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool TerminalView::isSelected(qint64 line, int column) const
{
    if (!m_selectionStart || !m_selectionEnd || *m_selectionStart == *m_selectionEnd)
        return false;
    // The end is exclusive and the drag may have run backwards: from column 7 to 3 on one line,
    // cells 3 to 6 are selected.
    const auto [first, last] = std::minmax(*m_selectionStart, *m_selectionEnd);
    const Place place{line, column};
    return first <= place && place < last;
}

void TerminalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const auto& emulator = m_session->emulator();
    const auto& screen = emulator.screen();
    const QRect area = event->rect();
    painter.fillRect(area, m_background);

    const int top = topLine();
    const int visibleRows = std::min(emulator.rows(), screen.lineCount() - top);
    const int firstRow = std::max(0, area.top() / m_cellHeight);
    const int lastRow = std::min(visibleRows - 1, area.bottom() / m_cellHeight);
    const qint64 dropped = droppedLines();
    const QColor selectionBackground = palette().color(QPalette::Highlight);
    const QColor selectionForeground = palette().color(QPalette::HighlightedText);

    for (int row = firstRow; row <= lastRow; ++row) {
        const int index = top + row;
        const qint64 line = dropped + index;
        const auto cells = screen.line(index);
        const int y = row * m_cellHeight;
        const int count = int(cells.size());

        int column = 0;
        while (column < count) {
            const TerminalCell& first = cells[size_t(column)];
            const bool selected = isSelected(line, column);
            // Neighbouring cells with the same colors, attributes and selection state form one
            // run, drawn with one background, pen and font.
            int end = column + 1;
            while (end < count && cells[size_t(end)].foreground == first.foreground &&
                   cells[size_t(end)].background == first.background &&
                   cells[size_t(end)].attributes == first.attributes && isSelected(line, end) == selected)
                ++end;

            QColor foreground = QColor::fromRgb(emulator.resolve(first.foreground, true));
            QColor background = QColor::fromRgb(emulator.resolve(first.background, false));
            bool paintsBackground = first.background.kind != TerminalColor::Kind::standard;
            // Cell and screen reversal cancel out: a reversed cell on a reversed screen is drawn
            // normally. After a swap the background has to be painted, as the area was filled with
            // the default one.
            if (bool(first.attributes & TerminalCell::reverse) != emulator.isReverseVideo()) {
                std::swap(foreground, background);
                paintsBackground = true;
            }
            if (selected) {
                foreground = selectionForeground;
                background = selectionBackground;
                paintsBackground = true;
            }
            const qreal left = column * m_cellWidth;
            const qreal width = (end - column) * m_cellWidth;
            if (paintsBackground)
                painter.fillRect(QRectF(left, y, width, m_cellHeight), background);

            painter.setPen(foreground);
            painter.setFont((first.attributes & TerminalCell::bold)     ? m_boldFont
                            : (first.attributes & TerminalCell::italic) ? m_italicFont
                                                                        : m_font);
            // Plain ASCII goes out in one string per run; other characters are placed cell by cell, since
            // fallback fonts need not keep the grid.
            QString ascii;
            int asciiStart = column;
            // Draws the collected text at the column where it began. It has to run before a
            // character placed on its own and at the end of the run, or the text collected so far
            // would be misplaced or lost.
            const auto flushAscii = [&](int nextColumn) {
                if (!ascii.isEmpty())
                    painter.drawText(QPointF(asciiStart * m_cellWidth, y + m_ascent), ascii);
                ascii.clear();
                asciiStart = nextColumn;
            };
            for (int cellColumn = column; cellColumn < end; ++cellColumn) {
                const TerminalCell& cell = cells[size_t(cellColumn)];
                // Takes no room of its own: the column is covered by the wide character before it.
                if (cell.width == 0)
                    continue;
                const char32_t character = cell.text[0];
                // A cell with a further code point, such as a combining accent, is drawn on its
                // own even when its first one is ASCII.
                if (character < 0x80 && cell.text[1] == 0) {
                    if (ascii.isEmpty())
                        asciiStart = cellColumn;
                    // An empty cell becomes a space, which keeps the letters after it in their
                    // columns.
                    ascii.append(character == 0 ? u' ' : QChar(char16_t(character)));
                    continue;
                }
                flushAscii(cellColumn + 1);
                QString composed;
                for (const char32_t part : cell.text) {
                    if (part == 0)
                        break;
                    composed.append(QString::fromUcs4(&part, 1));
                }
                painter.drawText(QPointF(cellColumn * m_cellWidth, y + m_ascent), composed);
            }
            flushAscii(end);

            if (first.attributes & (TerminalCell::underline | TerminalCell::doubleUnderline)) {
                const qreal underlineY = y + m_ascent + 1.5;
                painter.drawLine(QPointF(left, underlineY), QPointF(left + width, underlineY));
                if (first.attributes & TerminalCell::doubleUnderline)
                    painter.drawLine(QPointF(left, underlineY + 2), QPointF(left + width, underlineY + 2));
            }
            if (first.attributes & TerminalCell::strike) {
                const qreal strikeY = y + m_ascent * 0.65;
                painter.drawLine(QPointF(left, strikeY), QPointF(left + width, strikeY));
            }
            column = end;
        }
        // A selection runs on over the blank end of a line.
        for (int blankColumn = count; blankColumn < emulator.columns(); ++blankColumn) {
            if (isSelected(line, blankColumn))
                painter.fillRect(QRectF(blankColumn * m_cellWidth, y, m_cellWidth, m_cellHeight),
                                 selectionBackground);
        }
    }

    // The cursor, where the program has it and when it is within the shown lines.
    const auto& cursor = emulator.cursor();
    const int cursorRow = screen.scrollbackCount() + cursor.row - top;
    if (!cursor.isVisible || cursorRow < 0 || cursorRow >= visibleRows)
        return;
    const auto cursorCells = screen.line(screen.scrollbackCount() + cursor.row);
    const bool isWide =
        cursor.column < int(cursorCells.size()) && cursorCells[size_t(cursor.column)].width == 2;
    const QRectF cell(cursor.column * m_cellWidth, cursorRow * m_cellHeight, m_cellWidth * (isWide ? 2 : 1),
                      m_cellHeight);
    // Without focus an outline is drawn whatever the cursor's shape, inset by half a pixel to stay
    // within the cell.
    if (!hasFocus()) {
        painter.setPen(m_caret);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
        return;
    }
    switch (cursor.shape) {
    case TerminalEmulator::Cursor::Shape::underline:
        painter.fillRect(QRectF(cell.left(), cell.bottom() - 2, cell.width(), 2), m_caret);
        break;
    case TerminalEmulator::Cursor::Shape::bar:
        painter.fillRect(QRectF(cell.left(), cell.top(), 2, cell.height()), m_caret);
        break;
    case TerminalEmulator::Cursor::Shape::block: {
        painter.fillRect(cell, m_caret);
        // The block has covered the character, so it is drawn again in the background color.
        if (cursor.column < int(cursorCells.size()) && cursorCells[size_t(cursor.column)].text[0] != 0) {
            const auto& text = cursorCells[size_t(cursor.column)].text;
            QString composed;
            for (const char32_t part : text) {
                if (part == 0)
                    break;
                composed.append(QString::fromUcs4(&part, 1));
            }
            painter.setPen(m_background);
            painter.setFont(m_font);
            painter.drawText(QPointF(cell.left(), cell.top() + m_ascent), composed);
        }
        break;
    }
    }
}

bool TerminalView::handlesAsShortcut(const QKeyEvent* event) const
{
    // The terminal keeps plain, Shift, Control and Alt keys for its program; Control with Shift and the
    // Meta key stay the application's.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & Qt::MetaModifier)
        return false;
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier))
        return false;
    return !TerminalKeys::translate(event->key(), int(event->modifiers()), event->text()).isEmpty();
}

bool TerminalView::event(QEvent* event)
{
    // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive in
    // keyPressEvent instead. Keys that translate to nothing are left to the application.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (handlesAsShortcut(keyEvent)) {
            keyEvent->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool TerminalView::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the program
}

// The order matters: copy and paste come first, then scrolling with Shift, and what remains goes
// to the program. If the translation came first, it could take keys such as Shift+Page Up for the
// program.
void TerminalView::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped so that the comparisons with plain Shift also hold for keypad
    // keys.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool controlShift = (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier);
    if (controlShift && event->key() == Qt::Key_C) {
        copySelection();
        return;
    }
    if ((controlShift && event->key() == Qt::Key_V) ||
        (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        pasteClipboard();
        return;
    }
    if (modifiers == Qt::ShiftModifier) {
        QScrollBar* bar = verticalScrollBar();
        switch (event->key()) {
        case Qt::Key_PageUp:
            bar->setValue(bar->value() - bar->pageStep());
            return;
        case Qt::Key_PageDown:
            bar->setValue(bar->value() + bar->pageStep());
            return;
        case Qt::Key_Home:
            bar->setValue(bar->minimum());
            return;
        case Qt::Key_End:
            bar->setValue(bar->maximum());
            return;
        default:
            break;
        }
    }

    const TerminalKeyInput input =
        TerminalKeys::translate(event->key(), int(event->modifiers()), event->text());
    if (input.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (input.key)
        m_session->emulator().sendKey(*input.key, input.modifiers);
    else
        m_session->send(input.bytes);
    // Typing brings the view back to the live screen, where its effect shows.
    scrollToBottom();
    event->accept();
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        m_session->emulator().sendText(event->commitString());
        scrollToBottom();
    }
    event->accept();
}

// Gives the cursor's cell in viewport coordinates, counted from the shown top line as in
// paintEvent, so that the input method can put its window next to it.
QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        const auto& cursor = m_session->emulator().cursor();
        const int row = m_session->emulator().screen().scrollbackCount() + cursor.row - topLine();
        return QRect(int(cursor.column * m_cellWidth), row * m_cellHeight, int(m_cellWidth), m_cellHeight);
    }
    if (query == Qt::ImFont)
        return m_font;
    return QAbstractScrollArea::inputMethodQuery(query);
}

// Turns a pixel into a boundary between cells, not a cell: with cells 8 wide, x = 27 gives column
// 3 and x = 29 gives 4. The column may equal the column count, which puts the end of a selection
// behind the last cell. Positions outside the viewport, as in a drag, are clamped to the nearest
// row and column.
TerminalView::Place TerminalView::placeAt(const QPoint& position) const
{
    const auto& screen = m_session->emulator().screen();
    const int row = std::clamp(position.y() / m_cellHeight, 0, m_session->emulator().rows() - 1);
    const int index = std::min(topLine() + row, screen.lineCount() - 1);
    const int column =
        std::clamp(int(std::lround(position.x() / m_cellWidth)), 0, m_session->emulator().columns());
    return {droppedLines() + index, column};
}

bool TerminalView::sendsMouseToProgram(Qt::KeyboardModifiers modifiers) const
{
    return m_session->emulator().mouseMode() != 0 && !(modifiers & Qt::ShiftModifier);
}

void TerminalView::sendMouse(QMouseEvent* event, bool pressed)
{
    int button = 0;
    switch (event->button()) {
    case Qt::LeftButton:
        button = 1;
        break;
    case Qt::MiddleButton:
        button = 2;
        break;
    case Qt::RightButton:
        button = 3;
        break;
    default:
        return;
    }
    const QPoint position = event->position().toPoint();
    const int row = std::clamp(position.y() / m_cellHeight, 0, m_session->emulator().rows() - 1);
    // Truncated, not rounded as in placeAt: the program is told the cell under the pointer, so x =
    // 29 with cells 8 wide is column 3.
    const int column = std::clamp(int(position.x() / m_cellWidth), 0, m_session->emulator().columns() - 1);
    auto& emulator = m_session->emulator();
    // The move goes first because the button call carries no position.
    emulator.sendMouseMove(row, column, terminalModifiers(event->modifiers()));
    emulator.sendMouseButton(button, pressed, terminalModifiers(event->modifiers()));
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT clicked();
    setFocus(Qt::MouseFocusReason);
    if (sendsMouseToProgram(event->modifiers())) {
        sendMouse(event, true);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        clearSelection();
        m_selectionStart = placeAt(event->position().toPoint());
        m_selectionEnd = m_selectionStart;
        m_isSelecting = true;
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        m_session->emulator().paste(QGuiApplication::clipboard()->text(QClipboard::Selection));
        scrollToBottom();
    }
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag begun as a selection goes on as one, even if Shift is let go or the program asks for
    // the mouse meanwhile.
    if (sendsMouseToProgram(event->modifiers()) && !m_isSelecting) {
        const QPoint position = event->position().toPoint();
        const int row = std::clamp(position.y() / m_cellHeight, 0, m_session->emulator().rows() - 1);
        const int column =
            std::clamp(int(position.x() / m_cellWidth), 0, m_session->emulator().columns() - 1);
        m_session->emulator().sendMouseMove(row, column, terminalModifiers(event->modifiers()));
        return;
    }
    if (!m_isSelecting)
        return;
    m_selectionEnd = placeAt(event->position().toPoint());
    viewport()->update();
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (sendsMouseToProgram(event->modifiers()) && !m_isSelecting) {
        sendMouse(event, false);
        return;
    }
    if (!m_isSelecting)
        return;
    m_isSelecting = false;
    m_selectionEnd = placeAt(event->position().toPoint());
    viewport()->update();
    const QString text = selectedText();
    // A click without a drag gives empty text and leaves the primary selection as it was.
    if (!text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (sendsMouseToProgram(event->modifiers()) || event->button() != Qt::LeftButton) {
        // Qt sends a double click in place of the second press, so it is passed on as a press;
        // otherwise the program would get a release with no press before it.
        mousePressEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const int row = std::clamp(position.y() / m_cellHeight, 0, m_session->emulator().rows() - 1);
    selectWordAt({droppedLines() + topLine() + row, int(position.x() / m_cellWidth)});
    // The release that follows would otherwise move the end of the word to the pointer.
    m_isSelecting = false;
    const QString text = selectedText();
    if (!text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

// Grows outward from the cell in both directions; isWord is false outside the line, which stops
// both loops. In `ls -l /tmp/a.txt` a double click on column 8 selects columns 6 to 15, stored as
// 6 and 16 because the end is exclusive. A click on a cell outside a word clears the selection.
void TerminalView::selectWordAt(const Place& place)
{
    const auto cells = m_session->emulator().screen().line(int(place.line - droppedLines()));
    const auto isWord = [&](int column) {
        return column >= 0 && column < int(cells.size()) && isWordCharacter(cells[size_t(column)].text[0]);
    };
    if (!isWord(place.column)) {
        clearSelection();
        return;
    }
    int start = place.column;
    while (isWord(start - 1))
        --start;
    int end = place.column + 1;
    while (isWord(end))
        ++end;
    m_selectionStart = Place{place.line, start};
    m_selectionEnd = Place{place.line, end};
    viewport()->update();
}

void TerminalView::clearSelection()
{
    m_selectionStart.reset();
    m_selectionEnd.reset();
    viewport()->update();
}

QString TerminalView::selectedText() const
{
    if (!m_selectionStart || !m_selectionEnd || *m_selectionStart == *m_selectionEnd)
        return {};
    const auto [first, last] = std::minmax(*m_selectionStart, *m_selectionEnd);
    const auto& screen = m_session->emulator().screen();
    const qint64 dropped = droppedLines();
    QStringList lines;
    for (qint64 line = first.line; line <= last.line; ++line) {
        // Turns the lasting line number back into an index; lines dropped from the scrollback
        // since they were selected are skipped.
        const int index = int(line - dropped);
        if (index < 0 || index >= screen.lineCount())
            continue;
        const int from = line == first.line ? first.column : 0;
        const int to = line == last.line ? last.column : screen.columns();
        QString text = screen.lineText(index, from, to);
        // Trailing spaces are cut where the selection runs to the edge; spaces before an end
        // chosen within the line are kept.
        if (line != last.line || to >= screen.columns()) {
            qsizetype length = text.size();
            while (length > 0 && text[length - 1] == u' ')
                --length;
            text.truncate(length);
        }
        lines.append(text);
    }
    return lines.join(u'\n');
}

void TerminalView::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalView::pasteClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_session->emulator().paste(text);
    scrollToBottom();
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    // Qt counts 120 for one notch of a common wheel, so 240 gives 2 steps, positive when turned
    // away from the user.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    auto& emulator = m_session->emulator();
    if (sendsMouseToProgram(event->modifiers())) {
        const QPoint position = event->position().toPoint();
        const int row = std::clamp(position.y() / m_cellHeight, 0, emulator.rows() - 1);
        const int column = std::clamp(int(position.x() / m_cellWidth), 0, emulator.columns() - 1);
        emulator.sendMouseMove(row, column, terminalModifiers(event->modifiers()));
        // Wheel turns are buttons 4 (up) and 5 (down) in the terminal's mouse protocol, with a
        // press and a release for each step.
        for (int step = 0; step < std::abs(steps); ++step) {
            emulator.sendMouseButton(steps > 0 ? 4 : 5, true, terminalModifiers(event->modifiers()));
            emulator.sendMouseButton(steps > 0 ? 4 : 5, false, terminalModifiers(event->modifiers()));
        }
    } else if (emulator.screen().isAlternate()) {
        // Full-screen programs have no scrollback here: the wheel moves them line by line.
        for (int step = 0; step < std::abs(steps) * linesPerWheelStep; ++step)
            emulator.sendKey(steps > 0 ? VTERM_KEY_UP : VTERM_KEY_DOWN, VTERM_MOD_NONE);
    } else {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() - steps * linesPerWheelStep);
    }
    event->accept();
}

void TerminalView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_session->emulator().focusIn();
    viewport()->update();
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_session->emulator().focusOut();
    viewport()->update();
}

void TerminalView::contextMenuEvent(QContextMenuEvent* event)
{
    if (sendsMouseToProgram(event->modifiers()))
        return;
    // popup returns at once, so the menu has to outlive this method; it deletes itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("Copy"), this, &TerminalView::copySelection);
    copy->setEnabled(!selectedText().isEmpty());
    QAction* paste = menu->addAction(tr("Paste"), this, &TerminalView::pasteClipboard);
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->popup(event->globalPos());
}

} // namespace Pallesk
