/*
 * Puts the pane's handling around a list view's own event handling. Keys are offered to keyHandler
 * before QListView sees them, while clicks, focus and painting add a step before or after the base
 * call. takesPaneFocus decides both whether a click focuses the view and whether gaining the focus
 * is reported to the pane.
 */
#include "PaneItemListView.h"

#include "FileViewKeys.h"
#include "SelectionRanges.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Pallesk {

PaneItemListView::PaneItemListView(QWidget* parent)
    : QListView(parent), FileDropHighlighting(static_cast<QAbstractItemView&>(*this))
{}

bool PaneItemListView::event(QEvent* event)
{
    // The pane's key table comes before everything else, Tab included.
    if (event->type() == QEvent::KeyPress && keyHandler && keyHandler(static_cast<QKeyEvent*>(event))) {
        // Returning here keeps Tab from the base event(), which would use it to move the focus.
        event->accept();
        return true;
    }
    return QListView::event(event);
}

QModelIndex PaneItemListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    return keyMoveTarget(QListView::moveCursor(action, modifiers));
}

void PaneItemListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    if (takesPaneFocus() && onBecomeFirstResponder)
        onBecomeFirstResponder();
}

void PaneItemListView::mousePressEvent(QMouseEvent* event)
{
    // Focus goes first, so in an active window the pane has been told before the click changes the
    // selection.
    if (takesPaneFocus() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QListView::mousePressEvent(event);
}

void PaneItemListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    paintDropHighlight();
}

void PaneItemListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    const auto change = SelectionRanges::forView(selected, deselected);
    if (change.repaintsViewport)
        viewport()->update();
    QListView::selectionChanged(change.selected, change.deselected);
}

} // namespace Pallesk
