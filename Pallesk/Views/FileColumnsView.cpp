/*
 * Places column lists side by side in one container and scrolls across it. setColumns swaps the
 * set and layoutColumns positions it, which also happens when the viewport is resized. Columns are
 * held through QPointer because they end with their list view, and columns() skips those already
 * gone.
 */
#include "FileColumnsView.h"

#include "ColumnsContainerView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"

#include <QEvent>
#include <QScrollBar>

namespace Pallesk {

FileColumnsView::FileColumnsView(QWidget* parent) : QScrollArea(parent), m_container(new ColumnsContainerView)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(m_container);
    viewport()->installEventFilter(this);
}

QList<FileColumn*> FileColumnsView::columns() const
{
    QList<FileColumn*> list;
    for (const auto& column : m_columns)
        if (column)
            list << column.data();
    return list;
}

void FileColumnsView::setColumns(const QList<FileColumn*>& columns)
{
    // Deleting the view takes its column along. The deletion is deferred so that an event handler
    // of that same view, such as a click that changes the columns, can finish first.
    for (const auto& old : std::as_const(m_columns))
        if (old && !columns.contains(old.data()))
            old->tableView()->deleteLater();
    m_columns.clear();
    for (FileColumn* column : columns) {
        FileColumnTableView* view = column->tableView();
        if (view->parentWidget() != m_container)
            view->setParent(m_container);
        // setParent hides a widget, so a view that has just moved into the container needs this to
        // appear.
        view->show();
        m_columns << column;
    }
    layoutColumns();
}

void FileColumnsView::layoutColumns()
{
    const int height = viewport()->height();
    const QList<FileColumn*> shown = columns();
    // A column is one pixel narrower than the pitch: column 2 covers 460 to 688 and leaves pixel
    // 689 to the container.
    for (int i = 0; i < shown.size(); ++i)
        shown.at(i)->tableView()->setGeometry(i * columnPitch, 0, columnWidth, height);
    m_container->setColumnCount(int(shown.size()));
    m_container->resize(std::max(int(shown.size()) * columnPitch, viewport()->width()), height);
}

void FileColumnsView::scrollToLastColumn()
{
    const QList<FileColumn*> shown = columns();
    if (shown.isEmpty())
        return;
    // The least distance that shows the whole column.
    const QRect frame = shown.last()->tableView()->geometry();
    QScrollBar* bar = horizontalScrollBar();
    const int visibleLeft = bar->value();
    const int visibleWidth = viewport()->width();
    // With the last column at 460, its right end is 689; a viewport 500 wide scrolled to 0 moves
    // to 189. This reads the view's geometry, so the columns must be laid out before.
    if (frame.right() + 1 > visibleLeft + visibleWidth)
        bar->setValue(frame.right() + 1 - visibleWidth);
    else if (frame.left() < visibleLeft)
        bar->setValue(frame.left());
}

bool FileColumnsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Pallesk
