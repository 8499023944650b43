/*
 * Turns mainly vertical wheel movement over a row too wide for the viewport into horizontal
 * scrolling, and hands other events to QScrollArea.
 */
#include "TabsScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Pallesk {

namespace {
constexpr double pointsPerWheelLine = 10;
constexpr double angleUnitsPerLine = 120;
} // namespace

int TabsScrollView::overflowWidth() const
{
    const int rowWidth = widget() ? widget()->width() : 0;
    return rowWidth - viewport()->width();
}

void TabsScrollView::wheelEvent(QWheelEvent* event)
{
    const int overflow = overflowWidth();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const bool precise = !pixels.isNull();
    const double vertical = precise ? pixels.y() : angle.y() / angleUnitsPerLine;
    const double horizontal = precise ? pixels.x() : angle.x() / angleUnitsPerLine;
    // The overflow is negative when the row is narrower than the viewport, hence the test against
    // zero and below.
    if (overflow <= 0 || std::abs(vertical) <= std::abs(horizontal)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    const double delta = precise ? vertical : vertical * pointsPerWheelLine;
    // One notch down is -120 angle units, so -1 line and a delta of -10, which moves the row 10
    // points on.
    const double origin = horizontalScrollBar()->value() - delta;
    horizontalScrollBar()->setValue(int(std::lround(std::clamp(origin, 0.0, double(overflow)))));
    event->accept();
}

} // namespace Pallesk
