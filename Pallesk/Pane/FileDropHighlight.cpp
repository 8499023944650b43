/*
 * Keeps a file view's current drop highlight and paints it as an accent-coloured frame over the
 * viewport. Setting a new highlight only schedules a repaint; the drawing happens when the view
 * calls paintDropHighlight from its paint event, where a painter may be opened on the viewport.
 */
#include "FileDropHighlight.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace Pallesk {

namespace {

constexpr qreal lineWidth = 2;
constexpr qreal rowRadius = 4;
constexpr qreal rowFillAlpha = 0.15;

} // namespace

void FileDropHighlighting::setDropHighlight(const FileDropHighlight& highlight)
{
    if (highlight == m_dropHighlight)
        return;
    m_dropHighlight = highlight;
    m_view.viewport()->update();
}

QRect FileDropHighlighting::dropHighlightRect(int row) const
{
    const QAbstractItemModel* model = m_view.model();
    // The stored row may no longer exist when it is painted, so it is checked against the present
    // model; an empty rectangle means nothing is drawn.
    if (!model || row < 0 || row >= model->rowCount(m_view.rootIndex()))
        return {};
    const QRect cell = m_view.visualRect(model->index(row, 0, m_view.rootIndex()));
    if (cell.isEmpty())
        return {};
    return QRect(0, cell.top(), m_view.viewport()->width(), cell.height());
}

void FileDropHighlighting::paintDropHighlight() const
{
    if (m_dropHighlight.kind() == FileDropHighlight::Kind::none)
        return;
    QRectF area;
    if (m_dropHighlight.kind() == FileDropHighlight::Kind::wholeView)
        area = m_view.viewport()->rect();
    else
        area = dropHighlightRect(m_dropHighlight.row());
    if (area.isEmpty())
        return;
    const QColor accent = m_view.palette().color(QPalette::Active, QPalette::Highlight);
    QPainter painter(m_view.viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, lineWidth));
    // A stroke straddles its path, so the frame is inset by half the line width: for a row from 0
    // to 20 it runs from 1 to 19, and the 2-wide line stays inside the row.
    const QRectF frame = area.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    if (m_dropHighlight.kind() == FileDropHighlight::Kind::wholeView) {
        painter.drawRect(frame);
        return;
    }
    QColor fill = accent;
    fill.setAlphaF(rowFillAlpha);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, rowRadius, rowRadius);
}

} // namespace Pallesk
