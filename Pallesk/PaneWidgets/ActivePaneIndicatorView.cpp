/*
 * Fills a two-pixel strip with the palette's highlight colour while active; the colour is recorded
 * before the early return, so paintedColor() also holds for an inactive strip.
 */
#include "ActivePaneIndicatorView.h"

#include <QPainter>
#include <QPalette>

namespace Pallesk {

ActivePaneIndicatorView::ActivePaneIndicatorView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivePaneIndicatorView::paintEvent(QPaintEvent*)
{
    m_paintedColor = m_isActive ? palette().color(QPalette::Highlight) : QColor(Qt::transparent);
    if (!m_isActive)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_paintedColor);
}

} // namespace Pallesk
