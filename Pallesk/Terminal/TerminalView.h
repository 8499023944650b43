#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QTimer>

#include <optional>

namespace Pallesk {

class TerminalSession;

// Draws a TerminalSession and hands it the user's keys, pastes and mouse events: cells in the emulator's
// colours, the cursor, a selection that can be copied, the scrollback under a scroll bar, and the window size
// for the program. Changes of the screen are drawn at most once per frame.
class TerminalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TerminalView(TerminalSession* session, QWidget* parent = nullptr);

    void setTerminalFont(const QFont& font);
    [[nodiscard]] const QFont& terminalFont() const { return m_font; }
    void setCaretColor(const QColor& color);
    // The text of the selection; empty without one.
    [[nodiscard]] QString selectedText() const;
    void copySelection();
    void pasteClipboard();
    // Draws pending changes now instead of at the next frame (tests, screenshots).
    void flushChanges();

Q_SIGNALS:
    // A mouse button went down in the terminal.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A place in the text: a line counted from the first line ever pushed into the scrollback (so that
    // it stays put while output scrolls) and a column.
    struct Place {
        qint64 line = 0;
        int column = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };

    void applyColors();
    void updateCellSize();
    void updateTerminalSize();
    void frameDue();
    void updateScrollBar();
    [[nodiscard]] int topLine() const;
    [[nodiscard]] qint64 droppedLines() const;
    [[nodiscard]] Place placeAt(const QPoint& position) const;
    [[nodiscard]] bool sendsMouseToProgram(Qt::KeyboardModifiers modifiers) const;
    void sendMouse(QMouseEvent* event, bool pressed);
    [[nodiscard]] bool isSelected(qint64 line, int column) const;
    void selectWordAt(const Place& place);
    void clearSelection();
    void scrollToBottom();
    [[nodiscard]] bool handlesAsShortcut(const QKeyEvent* event) const;

    TerminalSession* m_session;
    QFont m_font;
    QFont m_boldFont;
    QFont m_italicFont;
    qreal m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    QColor m_foreground;
    QColor m_background;
    QColor m_caret;
    QTimer m_frameTimer;
    bool m_followsOutput = true;
    qint64 m_droppedBefore = 0;
    std::optional<Place> m_selectionStart;
    std::optional<Place> m_selectionEnd;
    bool m_isSelecting = false;
    int m_mouseButtonsDown = 0;
};

} // namespace Pallesk
