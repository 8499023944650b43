#include "HistoryTableView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Pallesk {

HistoryTableView::HistoryTableView(QWidget* parent) : QTableView(parent) {}

void HistoryTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (onDelete)
            onDelete();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void HistoryTableView::mousePressEvent(QMouseEvent* event)
{
    // A right click leaves the selection as it is: the menu acts on the clicked row alone when it is not
    // part of the selection.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void HistoryTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    m_clickedRow = row;
    if (onDoubleClick)
        onDoubleClick();
    m_clickedRow = -1;
}

void HistoryTableView::contextMenuEvent(QContextMenuEvent* event)
{
    m_clickedRow = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos().y()) : -1;
    if (onContextMenu)
        onContextMenu(event->globalPos());
    event->accept();
}

} // namespace Pallesk
