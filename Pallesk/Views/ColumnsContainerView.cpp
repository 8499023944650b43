/*
 * Paints the strip's background and a separator line for each counted column, repainting when the
 * count is set.
 */
#include "ColumnsContainerView.h"

#include "FileColumnsView.h"

#include <QPaintEvent>
#include <QPainter>

namespace Pallesk {

ColumnsContainerView::ColumnsContainerView(QWidget* parent) : QWidget(parent) {}

void ColumnsContainerView::setColumnCount(int count)
{
    m_columnCount = count;
    update();
}

void ColumnsContainerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    const QColor separator = palette().color(QPalette::Mid);
    // Each line takes the last pixel of its column's pitch: for a pitch p, x is p - 1, then 2p -
    // 1.
    for (int i = 0; i < m_columnCount; ++i)
        painter.fillRect(QRect((i + 1) * FileColumnsView::columnPitch - 1, 0, 1, height()), separator);
}

} // namespace Pallesk
