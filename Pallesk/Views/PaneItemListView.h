#pragma once

#include "FileDropHighlight.h"

#include <QListView>

#include <functional>

namespace Pallesk {

// The list views over a pane's rows (the icon grid and the lists of the column strip). Keys go through the
// pane's shared key handling first, Tab included; a click makes the view the focus before it selects, and
// taking the focus tells the pane. A drop highlight that the pane's drag and drop sets is drawn over the
// items.
class PaneItemListView : public QListView, public FileDropHighlighting {
    Q_OBJECT
public:
    explicit PaneItemListView(QWidget* parent = nullptr);

    // The view took the keyboard focus.
    std::function<void()> onBecomeFirstResponder;
    // The pane's shared key handling; answers whether it consumed the key.
    std::function<bool(QKeyEvent* event)> keyHandler;

    // Moves the keyboard focus along the window's focus chain (the pane's Tab and Shift-Tab).
    void moveKeyFocus(bool next) { focusNextPrevChild(next); }

protected:
    // Whether clicks focus the view and its focus is the pane's (not so for a column that is not current).
    [[nodiscard]] virtual bool takesPaneFocus() const { return true; }

    bool event(QEvent* event) override;
    // The view's own moves never end on a row that takes no input (keyMoveTarget).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

} // namespace Pallesk
