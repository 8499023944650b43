#pragma once

#include "FileDropHighlight.h"

#include <QListView>

#include <functional>

namespace Pallesk {

class FileIconItem;

// The icon view of a pane: a grid of FileIconItem cells over the pane's one item model, sharing the pane's
// selection model with the list and column views, so a selection made here is the pane's selection. Keys go
// through the pane's shared key handling first; a click makes the view the focus (and its pane active)
// before it selects; a double click on an icon opens the selection, on the background it does nothing. The
// pane's drag and drop highlights a drop target on it (a folder's item, or the whole grid).
class FileCollectionView : public QListView, public FileDropHighlighting {
    Q_OBJECT
public:
    // Grid metrics: items 104 x 112, at least 4 apart in a row and 8 between rows, 10 from the edges.
    static constexpr int interitemSpacing = 4;
    static constexpr int lineSpacing = 8;
    static constexpr int sectionInset = 10;

    explicit FileCollectionView(QWidget* parent = nullptr);

    // The view took the keyboard focus.
    std::function<void()> onBecomeFirstResponder;
    // The pane's shared key handling; answers whether it consumed the key.
    std::function<bool(QKeyEvent* event)> keyHandler;
    // A double click on an item: open the selection.
    std::function<void()> onOpenSelection;
    // A context-menu request at a point of the viewport (after clickedIndex is set).
    std::function<void(const QPoint& position)> onContextMenu;

    // The row under the pointer at the last context-menu request, -1 over empty space.
    [[nodiscard]] int clickedIndex() const { return m_clickedIndex; }

    void setIconDelegate(FileIconItem* delegate);

    // Scrolls the least distance that shows the row whole (nothing for a row outside the model).
    void scrollToRow(int row);
    // Where the title of the row's item lies in the viewport (an inline rename lays its name field there);
    // empty for a row outside the model. Scrolls the item into view and lays the grid out first.
    [[nodiscard]] QRect titleRect(int row);
    // Moves the keyboard focus along the window's focus chain (the pane's Tab and Shift-Tab).
    void moveKeyFocus(bool next) { focusNextPrevChild(next); }
    // The row whose item lies under the viewport point, or -1.
    [[nodiscard]] int rowAt(const QPoint& viewportPoint) const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] QRect dropHighlightRect(int row) const override;

private:
    // The item's cell of the row, centred in its grid cell (empty for a row outside the model).
    [[nodiscard]] QRect itemCell(int row) const;

    int m_clickedIndex = -1;
};

} // namespace Pallesk
