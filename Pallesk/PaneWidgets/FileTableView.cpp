/*
 * Shows the files as rows of a table, offering key presses to the file views' key handling first
 * and painting the cells itself. A repaint goes from paintEvent to paintCells, which finds the
 * visible rows and columns and looks up the selection once per row, and then to paintCell, which
 * sets the cell's state and calls the delegate. That single lookup is enough because the view
 * selects whole rows. Large selection changes are cut down in selectionChanged before the base
 * class sees them.
 */
#include "FileTableView.h"

#include "FileViewKeys.h"
#include "PaneSelectionModel.h"
#include "SelectionRanges.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace Pallesk {

FileTableView::FileTableView(QWidget* parent)
    : QTableView(parent), FileDropHighlighting(static_cast<QAbstractItemView&>(*this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    // Fixed sections keep rows from being resized by the user or to their contents; 22 is also the
    // height the delegate's sizeHint gives.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumSectionSize(22);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(60);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool FileTableView::event(QEvent* event)
{
    // Caught here rather than in keyPressEvent because QWidget::event turns Tab into a focus
    // change before keyPressEvent would see it. A key that is not handled goes on to QTableView
    // unchanged.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab moves the focus as a widget does, not through the view's items.
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        if (handleFileViewKeyDown(*key, this, [this](bool next) { QWidget::focusNextPrevChild(next); })) {
            key->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

QModelIndex FileTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Page Down, Ctrl+End and the like end on the last item, never on an arriving row after it.
    return keyMoveTarget(QTableView::moveCursor(action, modifiers));
}

void FileTableView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (onBecomeFirstResponder)
        onBecomeFirstResponder();
}

void FileTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(event);
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // A row that takes no input (an arriving item, no file yet) is as the space below the rows.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(!index.isValid() || !index.flags().testFlag(Qt::ItemIsEnabled));
}

void FileTableView::paintEvent(QPaintEvent* event)
{
    const auto* rows = qobject_cast<const PaneSelectionModel*>(selectionModel());
    // Any other selection model, or a grid, falls back to Qt's own painting. The drop highlight
    // comes last in both cases, so it lies over the cells.
    if (rows && model() && !showGrid())
        paintCells(event->rect(), *rows);
    else
        QTableView::paintEvent(event);
    paintDropHighlight();
}

// Headers place sections by visual index while the model is addressed by logical index, and the
// two differ once a column has been moved. The loops therefore run over visual indexes and
// translate each one.
void FileTableView::paintCells(const QRect& dirty, const PaneSelectionModel& selection)
{
    const QHeaderView& rows = *verticalHeader();
    const QHeaderView& columns = *horizontalHeader();
    if (rows.count() == 0 || columns.count() == 0)
        return;
    // The part of dirty that holds cells.
    QRect area = dirty;
    // Length minus offset is where the rows end in the viewport: three rows of 22 end at y 65
    // unscrolled, and at 21 when scrolled by 44.
    area.setBottom(std::min(area.bottom(), rows.length() - rows.offset() - 1));
    const int columnsEnd = columns.length() - columns.offset();
    // Right to left, columns start at the right edge, so the empty space is on the left: in a
    // viewport 500 wide, columns 300 wide begin at x 200.
    if (isRightToLeft())
        area.setLeft(std::max(area.left(), viewport()->width() - columnsEnd));
    else
        area.setRight(std::min(area.right(), columnsEnd - 1));
    const int top = rows.visualIndexAt(area.top());
    // A dirty area wholly beside or below the cells has become invalid by the clipping and needs
    // no cells drawn.
    if (!area.isValid() || top < 0)
        return;
    int bottom = rows.visualIndexAt(area.bottom());
    // visualIndexAt gives -1 where no section lies, so the missing edge is taken as the last row;
    // the columns below are treated alike.
    bottom = bottom < 0 ? rows.count() - 1 : bottom;
    // The edges swap right to left because the lowest visual column is then the rightmost, and the
    // loop needs left to be the smaller index.
    int left = columns.visualIndexAt(isRightToLeft() ? area.right() : area.left());
    int right = columns.visualIndexAt(isRightToLeft() ? area.left() : area.right());
    left = left < 0 ? 0 : left;
    right = right < 0 ? columns.count() - 1 : right;

    QStyleOptionViewItem standing;
    initViewItemOption(&standing);
    const QModelIndex current = currentIndex();
    const bool showsFocus = hasFocus() || viewport()->hasFocus();
    // A paint event carries no pointer position, so the cursor is asked, and only while it is over
    // the viewport.
    const QModelIndex hovered =
        viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
    QPainter painter(viewport());
    for (int visualRow = top; visualRow <= bottom; ++visualRow) {
        const int row = rows.logicalIndex(visualRow);
        if (rows.isSectionHidden(row))
            continue;
        const bool selected = selection.containsRow(row);
        // A fresh copy per row keeps one row's striping out of the next.
        QStyleOptionViewItem option = standing;
        option.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (visualRow & 1));
        for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
            const int column = columns.logicalIndex(visualColumn);
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (columns.isSectionHidden(column) || !index.isValid())
                continue;
            option.rect = QRect(columnViewportPosition(column), rowViewportPosition(row), columnWidth(column),
                                rowHeight(row));
            paintCell(painter, option, index, {selected, index == current && showsFocus, index == hovered});
        }
    }
}

void FileTableView::paintCell(QPainter& painter, const QStyleOptionViewItem& standing,
                              const QModelIndex& index, CellState state) const
{
    QStyleOptionViewItem option = standing;
    const Qt::ItemFlags flags = model()->flags(index);
    // A row within a selected run is still drawn unselected when its item is not selectable.
    option.state.setFlag(QStyle::State_Selected, state.selected && flags.testFlag(Qt::ItemIsSelectable));
    option.state.setFlag(QStyle::State_MouseOver, state.hovered);
    option.state.setFlag(QStyle::State_HasFocus, state.current);
    // An item can only take the enabled state away: in a disabled view every cell stays disabled,
    // whatever its flags. The colour group is set along with the state, as the delegate reads its
    // colours from the palette's current group.
    if (option.state.testFlag(QStyle::State_Enabled)) {
        const bool enabled = flags.testFlag(Qt::ItemIsEnabled);
        option.state.setFlag(QStyle::State_Enabled, enabled);
        option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void FileTableView::keyboardSearch(const QString& search)
{
    // Type-select reads the name column, whichever column the current cell is in.
    const QModelIndex current = currentIndex();
    // NoUpdate moves the current cell within its row and leaves the selected rows as they are.
    // Column 0 is the logical index, so this holds after the name column has been dragged
    // elsewhere.
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(model()->index(current.row(), 0), QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

void FileTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto change = SelectionRanges::forView(selected, deselected);
    // Selecting 10,000 rows schedules one repaint of the viewport, and the base class then handles
    // just the first row of each side instead of working out every range's rectangle.
    if (change.repaintsViewport)
        viewport()->update();
    QTableView::selectionChanged(change.selected, change.deselected);
}

} // namespace Pallesk
