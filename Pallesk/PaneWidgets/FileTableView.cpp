#include "FileTableView.h"

#include "FileViewKeys.h"
#include "SelectionRanges.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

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
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(!indexAt(event->position().toPoint()).isValid());
}

void FileTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    paintDropHighlight();
}

void FileTableView::keyboardSearch(const QString& search)
{
    // Type-select reads the name column, whichever column the current cell is in.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(model()->index(current.row(), 0), QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

void FileTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto change = SelectionRanges::forView(selected, deselected);
    if (change.repaintsViewport)
        viewport()->update();
    QTableView::selectionChanged(change.selected, change.deselected);
}

} // namespace Pallesk
