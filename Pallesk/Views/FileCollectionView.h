#pragma once

#include "PaneItemListView.h"

#include <functional>

namespace Pallesk {

class FileIconItem;

// The icon view of a pane: a grid of FileIconItem cells over the pane's one item model, sharing the pane's
// selection model with the list and column views, so a selection made here is the pane's selection. A double
// click on an icon opens the selection, on the background it does nothing. The pane's drag and drop
// highlights a drop target on it (a folder's item, or the whole grid).
class FileCollectionView : public PaneItemListView {
    Q_OBJECT
public:
    // Grid metrics: items 104 x 112, at least 4 apart in a row and 8 between rows, 10 from the edges.
    static constexpr int interitemSpacing = 4;
    static constexpr int lineSpacing = 8;
    static constexpr int sectionInset = 10;

    explicit FileCollectionView(QWidget* parent = nullptr);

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
    // The row whose item lies under the viewport point, or -1.
    [[nodiscard]] int rowAt(const QPoint& viewportPoint) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    [[nodiscard]] QRect dropHighlightRect(int row) const override;

private:
    // The item's cell of the row, centred in its grid cell (empty for a row outside the model).
    [[nodiscard]] QRect itemCell(int row) const;

    int m_clickedIndex = -1;
};

} // namespace Pallesk
