#include "FileColumnTableView.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace Pallesk {

FileColumnTableView::FileColumnTableView(QWidget* parent)
    : QListView(parent), FileDropHighlighting(static_cast<QAbstractItemView&>(*this))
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

void FileColumnTableView::setFocusable(bool focusable)
{
    m_isFocusable = focusable;
    setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    setSelectionMode(focusable ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void FileColumnTableView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    if (m_isFocusable && onBecomeFirstResponder)
        onBecomeFirstResponder();
}

bool FileColumnTableView::event(QEvent* event)
{
    // The pane's key table comes before everything else, Tab included.
    if (event->type() == QEvent::KeyPress && keyHandler && keyHandler(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void FileColumnTableView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::NoModifier && event->key() == Qt::Key_Right) {
        if (onMoveIntoSelection)
            onMoveIntoSelection();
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
    if (m_isFocusable && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    m_pressed = event->button() == Qt::LeftButton;
    QListView::mousePressEvent(event);
}

void FileColumnTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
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
    if (event->button() == Qt::LeftButton && index.isValid() && onRowDoubleClicked)
        onRowDoubleClicked(index.row());
}

} // namespace Pallesk

namespace Pallesk {

void FileColumnTableView::setDragHooks(FileViewDragHooks hooks)
{
    m_dragHooks = std::move(hooks);
    setDragEnabled(bool(m_dragHooks.startDrag));
    setAcceptDrops(m_dragHooks.takesDrops());
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void FileColumnTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onContextMenu) {
        QListView::contextMenuEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    onContextMenu(index.isValid() ? index.row() : -1, event->globalPos());
    event->accept();
}

void FileColumnTableView::startDrag(Qt::DropActions supportedActions)
{
    if (!m_dragHooks.startDrag || !selectionModel()) {
        // Without hooks the view behaves as Qt's own (a pane may install its drag handling on it).
        QListView::startDrag(supportedActions);
        return;
    }
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.column() == modelColumn() && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (!rows.isEmpty())
        m_dragHooks.startDrag(rows, Qt::CopyAction | Qt::MoveAction);
}

QString FileColumnTableView::dropTarget(const QPoint& position, bool* onRow) const
{
    const QModelIndex index = indexAt(position);
    const QString folder =
        m_dragHooks.dropTargetFolderPath(index.isValid() ? index.row() : -1, index.isValid());
    // A drop that goes into the shown folder targets the whole column.
    *onRow = index.isValid() && folder != m_dragHooks.dropTargetFolderPath(-1, false);
    return folder;
}

void FileColumnTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_dragHooks.takesDrops()) {
        QListView::dragEnterEvent(event);
        return;
    }
    dragMoveEvent(event);
}

void FileColumnTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_dragHooks.takesDrops()) {
        QListView::dragMoveEvent(event);
        return;
    }
    bool onRow = false;
    const Qt::DropAction action =
        m_dragHooks.validateDrop(event, dropTarget(event->position().toPoint(), &onRow));
    const QModelIndex index = indexAt(event->position().toPoint());
    if (action == Qt::IgnoreAction)
        setDropHighlight({});
    else
        setDropHighlight(onRow ? FileDropHighlight::onRow(index.row()) : FileDropHighlight::wholeView());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void FileColumnTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropHighlight({});
    QListView::dragLeaveEvent(event);
}

void FileColumnTableView::dropEvent(QDropEvent* event)
{
    setDropHighlight({});
    if (!m_dragHooks.takesDrops()) {
        QListView::dropEvent(event);
        return;
    }
    bool onRow = false;
    if (m_dragHooks.acceptDrop(event, dropTarget(event->position().toPoint(), &onRow)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileColumnTableView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    paintDropHighlight();
}

} // namespace Pallesk
