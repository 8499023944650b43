/*
 * Draws a speed history as a filled line on a rounded background. The owner fills
 * samplesInBytesPerSecond and calls update(); paintEvent() then works everything out afresh from
 * that list and keeps nothing between paints. The width follows the layout, while the height is
 * fixed.
 */
#include "SpeedGraphView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Pallesk {

SpeedGraphView::SpeedGraphView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    setAccessibleName(QStringLiteral("Speed over the last two minutes"));
}

QSize SpeedGraphView::sizeHint() const
{
    return {0, height};
}

QSize SpeedGraphView::minimumSizeHint() const
{
    return {0, height};
}

QRectF SpeedGraphView::plotRect() const
{
    return QRectF(rect()).adjusted(1, 3, -1, -3);
}

void SpeedGraphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath background;
    background.addRoundedRect(bounds, cornerRadius, cornerRadius);
    // The quaternary fill: the text colour at a low alpha, so it follows light and dark palettes.
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(0.05);
    painter.fillPath(background, fill);

    const auto& samples = samplesInBytesPerSecond;
    const double largest = samples.isEmpty() ? 0 : *std::max_element(samples.begin(), samples.end());
    // A line needs two points, and a largest value of 0 would divide by zero below, so then only
    // the background is drawn.
    if (samples.size() < 2 || !(largest > 0))
        return;

    painter.save();
    painter.setClipPath(background);
    const QRectF plot = plotRect();
    // Spacing comes from the capacity, not the count: 238 points of plot for 120 samples give 238
    // / 119 = 2 each, so a short history fills only the right end.
    const double step = plot.width() / std::max(sampleCapacity - 1, 1);
    const qsizetype count = samples.size();
    QPainterPath line;
    for (qsizetype index = 0; index < count; ++index) {
        const double x = plot.right() - double(count - 1 - index) * step;
        const double y = plot.bottom() - plot.height() * std::max(samples[index], 0.0) / largest;
        if (index == 0)
            line.moveTo(x, y);
        else
            line.lineTo(x, y);
    }
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    QPainterPath area = line;
    // The fill reaches the widget's bottom edge, 3 points below the plot, where the clip rounds
    // its corners.
    area.lineTo(line.currentPosition().x(), bounds.bottom());
    area.lineTo(line.elementAt(0).x, bounds.bottom());
    area.closeSubpath();
    QColor areaColor = accent;
    areaColor.setAlphaF(0.25);
    painter.fillPath(area, areaColor);
    QPen pen(accent, 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(line, pen);
    painter.restore();
}

} // namespace Pallesk
