/*
 * Turns mouse, drag and paint events into calls to hooks that the owner installs, and leaves the
 * rest to the tree widget. A left press sets m_leftButtonHeld; the release or the end of a drag
 * clears it and calls onMouseReleased, so the owner can hold back changes to the rows in between.
 * Drags over the view go through updateDropLine, which asks validateDrop and stores the line that
 * paintEvent draws over the rows.
 */
#include "SidebarOutlineView.h"

#include "SidebarItemDelegate.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <QPainter>
#include <utility>

namespace Pallesk {

SidebarOutlineView::SidebarOutlineView(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Qt's own indicator stays off because paintEvent draws the insertion line.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

QTreeWidgetItem* SidebarOutlineView::ejectButtonItemAt(const QPoint& position) const
{
    QTreeWidgetItem* item = itemAt(position);
    if (!item || !item->data(0, SidebarItemDelegate::isEjectableRole).toBool())
        return nullptr;
    const QRect button = SidebarItemDelegate::ejectButtonRect(visualItemRect(item));
    return button.contains(position) ? item : nullptr;
}

void SidebarOutlineView::mousePressEvent(QMouseEvent* event)
{
    m_pressedOnEjectButton = false;
    if (event->button() == Qt::LeftButton) {
        m_leftButtonHeld = true;
        if (auto* item = ejectButtonItemAt(event->position().toPoint())) {
            // The button acts on its own; the row is neither selected nor opened.
            m_pressedOnEjectButton = true;
            event->accept();
            if (onEjectClicked)
                onEjectClicked(item);
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void SidebarOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedOnEjectButton) {
        m_pressedOnEjectButton = false;
        event->accept();
    } else {
        // The base class emits itemClicked in here, so the click is handled before onMouseReleased
        // lets the rows be replaced.
        QTreeWidget::mouseReleaseEvent(event);
    }
    // The flag is cleared before the hook runs, so isLeftButtonHeld() already answers false inside
    // it.
    if (event->button() == Qt::LeftButton && std::exchange(m_leftButtonHeld, false) && onMouseReleased)
        onMouseReleased();
}

void SidebarOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click's second press comes as this event, not as a press: it is held as well.
    if (event->button() == Qt::LeftButton)
        m_leftButtonHeld = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void SidebarOutlineView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    QMimeData* data = item && dragData ? dragData(item) : nullptr;
    if (!data)
        return;
    // The base startDrag is not called: after a move it would remove the dragged row from the tree
    // itself. The drag takes ownership of the data.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    // The drag took the release.
    if (std::exchange(m_leftButtonHeld, false) && onMouseReleased)
        onMouseReleased();
}

void SidebarOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    updateDropLine(event);
}

void SidebarOutlineView::dragMoveEvent(QDragMoveEvent* event)
{
    updateDropLine(event);
}

void SidebarOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropLine(std::nullopt);
    event->accept();
}

void SidebarOutlineView::dropEvent(QDropEvent* event)
{
    setDropLine(std::nullopt);
    if (acceptDrop && acceptDrop(event))
        event->accept();
    else
        event->ignore();
}

void SidebarOutlineView::updateDropLine(QDropEvent* event)
{
    // validateDrop also sets the drop action on the event; a plain accept() keeps that action,
    // where acceptProposedAction() would replace it.
    const auto line = validateDrop ? validateDrop(event) : std::nullopt;
    setDropLine(line);
    if (line)
        event->accept();
    else
        event->ignore();
}

void SidebarOutlineView::setDropLine(std::optional<int> line)
{
    if (line == m_dropLine)
        return;
    m_dropLine = line;
    viewport()->update();
}

void SidebarOutlineView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    if (!m_dropLine)
        return;
    // Opened only after the base class has finished painting, so the line lies on top of the rows.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(QPoint(SidebarItemDelegate::iconLeading, *m_dropLine),
                     QPoint(viewport()->width() - SidebarItemDelegate::iconLeading, *m_dropLine));
}

} // namespace Pallesk
