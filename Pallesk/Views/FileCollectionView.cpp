/*
 * Sets up an icon grid over the pane's model and turns its mouse events into callbacks. Rows are
 * the currency between the methods: itemCell maps a row to its rectangle, which titleRect and
 * dropHighlightRect build on, and rowAt maps a point back to a row. Rows outside the model give an
 * empty rectangle or no action.
 */
#include "FileCollectionView.h"

#include "FileIconItem.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace Pallesk {

FileCollectionView::FileCollectionView(QWidget* parent) : PaneItemListView(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // Lets the view measure one item and use that size for the rest; it holds while every cell has
    // the same size.
    setUniformItemSizes(true);
    setWordWrap(true);
    setSpacing(0);
    // The gaps are part of the grid cell, which is why setSpacing is 0: 104 + 4 = 108 wide and 112
    // + 8 = 120 high.
    setGridSize(QSize(FileIconItem::itemWidth + interitemSpacing, FileIconItem::itemHeight + lineSpacing));
    setViewportMargins(sectionInset, sectionInset, sectionInset, sectionInset);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    // The pane's model has a column per list column: a selection takes whole rows, as the list does.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The insets around the grid show the grid's own background.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    setPalette(colours);
    setAutoFillBackground(true);
}

void FileCollectionView::setIconDelegate(FileIconItem* delegate)
{
    setItemDelegate(delegate);
}

void FileCollectionView::scrollToRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return;
    scrollTo(model()->index(row, modelColumn(), rootIndex()), QAbstractItemView::EnsureVisible);
}

QRect FileCollectionView::itemCell(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return {};
    const QRect item = visualRect(model()->index(row, modelColumn(), rootIndex()));
    // A row with no visible rectangle, such as a hidden one, has no cell either.
    if (item.isEmpty())
        return {};
    // Centres the item across the width only: in a rectangle 108 wide it starts (108 - 104) / 2 =
    // 2 from the left. The top is kept.
    return QRect(item.left() + (item.width() - FileIconItem::itemWidth) / 2, item.top(),
                 FileIconItem::itemWidth, FileIconItem::itemHeight);
}

// The order matters: scrolling and the pending layout can both move the item, so its rectangle is
// read last. That is also why this method is not const.
QRect FileCollectionView::titleRect(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return {};
    scrollToRow(row);
    executeDelayedItemsLayout();
    return FileIconItem::titleArea(itemCell(row));
}

QRect FileCollectionView::dropHighlightRect(int row) const
{
    return itemCell(row);
}

int FileCollectionView::rowAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

// The base class is not called, so its own double-click handling, with the doubleClicked signal
// and edit triggers, does not run for this view.
void FileCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // An item that takes no input (an arriving one, no file yet) opens nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.flags().testFlag(Qt::ItemIsEnabled)) {
        if (onOpenSelection)
            onOpenSelection();
        event->accept();
        return;
    }
    // A double click on the background does nothing (and starts no editing).
    event->accept();
}

void FileCollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    // Stored before the callback runs, since the callback may read it through clickedIndex(). It
    // keeps its value until the next request, so a reload in between can leave it pointing at
    // another row.
    m_clickedIndex = rowAt(event->pos());
    if (onContextMenu)
        onContextMenu(event->pos());
    // Accepting the event keeps it from going on to the parent widget, even when no callback is
    // set.
    event->accept();
}

} // namespace Pallesk
