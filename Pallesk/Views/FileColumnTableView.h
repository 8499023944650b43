#pragma once

#include "FileDropHighlight.h"

#include <QListView>

#include <functional>

namespace Pallesk {

// The list of one column of the column view. Only the current column is focusable; a click on it makes it
// the focus before it selects. Keys go through the pane's shared key handling first; then Right arrow
// without modifiers moves into the selected folder and Left arrow out of the shown one. The pane's drag and
// drop highlights a drop target on the current column (a folder row, or the whole column).
class FileColumnTableView : public QListView, public FileDropHighlighting {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit FileColumnTableView(QWidget* parent = nullptr);

    [[nodiscard]] bool isFocusable() const { return m_isFocusable; }
    // Moves the keyboard focus along the window's focus chain (the pane's Tab and Shift-Tab).
    void moveKeyFocus(bool next) { focusNextPrevChild(next); }
    void setFocusable(bool focusable);

    std::function<void()> onBecomeFirstResponder;
    std::function<void()> onMoveIntoSelection;
    std::function<void()> onMoveOut;
    // The pane's shared key handling; answers whether it consumed the key.
    std::function<bool(QKeyEvent* event)> keyHandler;
    // A click (row, or -1 on empty space) and a double click on a row.
    std::function<void(int row)> onRowClicked;
    std::function<void(int row)> onRowDoubleClicked;
    // A context-menu request over a row (-1 for empty space), at a global position.
    std::function<void(int row, const QPoint& globalPosition)> onContextMenu;


protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isFocusable = true;
    bool m_pressed = false;
};

} // namespace Pallesk
