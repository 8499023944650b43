#pragma once

#include "PaneItemListView.h"

#include <functional>

namespace Pallesk {

// The list of one column of the column view. Only the current column is focusable (clicks focus it and its
// focus is the pane's). After the pane's shared key handling, Right arrow without modifiers moves into the
// selected folder and Left arrow out of the shown one. The pane's drag and drop highlights a drop target on
// the current column (a folder row, or the whole column).
class FileColumnTableView : public PaneItemListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;

    explicit FileColumnTableView(QWidget* parent = nullptr);

    [[nodiscard]] bool isFocusable() const { return m_isFocusable; }
    void setFocusable(bool focusable);

    std::function<void()> onMoveIntoSelection;
    std::function<void()> onMoveOut;
    // A click (row, or -1 on empty space) and a double click on a row.
    std::function<void(int row)> onRowClicked;
    std::function<void(int row)> onRowDoubleClicked;
    // A context-menu request over a row (-1 for empty space), at a global position.
    std::function<void(int row, const QPoint& globalPosition)> onContextMenu;

protected:
    [[nodiscard]] bool takesPaneFocus() const override { return m_isFocusable; }
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_isFocusable = true;
    bool m_pressed = false;
};

} // namespace Pallesk
