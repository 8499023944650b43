/*
 * Turns input on one column's list into callbacks that report row numbers. Plain Left and Right
 * arrows, left clicks, double clicks and context-menu requests are handled here, and other keys go
 * on to QListView. The focusable flag decides the focus policy, the selection mode and the answer
 * the base class gets from takesPaneFocus.
 */
#include "FileColumnTableView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Pallesk {

FileColumnTableView::FileColumnTableView(QWidget* parent) : PaneItemListView(parent)
{
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFocusable(true);
}

// A list that cannot take the focus holds at most one selected row, while a focusable one allows
// ranges and scattered rows.
void FileColumnTableView::setFocusable(bool focusable)
{
    m_isFocusable = focusable;
    setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    setSelectionMode(focusable ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void FileColumnTableView::keyPressEvent(QKeyEvent* event)
{
    // Only these four modifiers are compared, because arrow keys can carry the keypad modifier on
    // some platforms and would then not count as plain.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::NoModifier && event->key() == Qt::Key_Right) {
        if (onMoveIntoSelection)
            onMoveIntoSelection();
        // The arrow ends here even without a callback, so it neither moves inside the list nor
        // reaches the parent widget.
        event->accept();
        return;
    }
    if (held == Qt::NoModifier && event->key() == Qt::Key_Left) {
        if (onMoveOut)
            onMoveOut();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void FileColumnTableView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    PaneItemListView::mousePressEvent(event);
}

void FileColumnTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // A release counts as a click only after a left press on this list, and clearing the flag
    // allows one click per press. The row is looked up where the button is released: pressing on
    // row 2 and letting go on row 5 reports 5.
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (onRowClicked) {
        const QModelIndex index = indexAt(event->position().toPoint());
        onRowClicked(index.isValid() ? index.row() : -1);
    }
}

void FileColumnTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseDoubleClickEvent(event);
    // A row that takes no input (an arriving item, no file yet) opens nothing.
    if (event->button() == Qt::LeftButton && index.isValid() && index.flags().testFlag(Qt::ItemIsEnabled) &&
        onRowDoubleClicked)
        onRowDoubleClicked(index.row());
}

void FileColumnTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onContextMenu) {
        QListView::contextMenuEvent(event);
        return;
    }
    // The row is found in viewport coordinates, while the callback gets the global position that a
    // popup menu needs.
    const QModelIndex index = indexAt(event->pos());
    onContextMenu(index.isValid() ? index.row() : -1, event->globalPos());
    event->accept();
}

} // namespace Pallesk
