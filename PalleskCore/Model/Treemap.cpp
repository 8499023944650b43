/*
 * Divides a rectangle into areas proportional to the given sizes. layout scales the sizes to areas
 * and gathers them into a row for as long as its worst aspect ratio doesn't grow, then layoutRow
 * places the row and shrinks the remaining space for the next one. Results keep the order of the
 * input, so a rectangle's index is the index of its size.
 */
#include "Treemap.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace Pallesk::Treemap {

namespace {

double sum(const QList<double>& values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0);
}

// The worst aspect ratio of a row laid along a side; infinite when it cannot be measured.
double worstRatio(const QList<double>& row, double side)
{
    // The row must not be empty, since the smallest and largest elements are read. An area's
    // length is area * side / total and its thickness total / side, so only the largest and the
    // smallest area can give the worst ratio.
    const double total = sum(row);
    const auto [smallest, largest] = std::minmax_element(row.cbegin(), row.cend());
    if (!(total > 0 && *smallest > 0 && side > 0))
        return std::numeric_limits<double>::infinity();
    const double sideSquared = side * side;
    const double totalSquared = total * total;
    return std::max(sideSquared * *largest / totalSquared, totalSquared / (sideSquared * *smallest));
}

QList<QRectF> zeroRects(qsizetype count)
{
    return QList<QRectF>(count, QRectF(0, 0, 0, 0));
}

} // namespace

QList<QRectF> layoutRow(const QList<double>& row, QRectF& remaining)
{
    if (row.isEmpty())
        return {};
    const double total = sum(row);
    // Written as a negation so that NaN is caught too. The remaining space stays untouched, and
    // there is still one rectangle per area.
    if (!(total > 0))
        return zeroRects(row.size());

    QList<QRectF> rects;
    rects.reserve(row.size());
    if (remaining.width() >= remaining.height()) {
        // A column at the left edge, stacked from the smallest y.
        const double thickness = total / remaining.height();
        double y = remaining.y();
        for (const double area : row) {
            const double length = area / thickness;
            rects.append(QRectF(remaining.x(), y, thickness, length));
            y += length;
        }
        // Rounding can make the last row slightly thicker than the space left, so the width is
        // kept from going below zero.
        remaining.setRect(remaining.x() + thickness, remaining.y(),
                          std::max(0.0, remaining.width() - thickness), remaining.height());
    } else {
        // A strip along the edge at the smallest y, placed from the smallest x.
        const double thickness = total / remaining.width();
        double x = remaining.x();
        for (const double area : row) {
            const double length = area / thickness;
            rects.append(QRectF(x, remaining.y(), length, thickness));
            x += length;
        }
        remaining.setRect(remaining.x(), remaining.y() + thickness, remaining.width(),
                          std::max(0.0, remaining.height() - thickness));
    }
    return rects;
}

QList<QRectF> layout(const QList<double>& sizes, const QRectF& rect)
{
    if (sizes.isEmpty())
        return {};
    const double total = sum(sizes);
    if (!(total > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return zeroRects(sizes.size());

    // After scaling, the areas add up to the area of the rectangle. Sizes 3 and 1 in a 4 by 2
    // rectangle become areas 6 and 2.
    const double scale = rect.height() * rect.width() / total;
    QRectF remaining = rect;
    QList<double> row;
    QList<QRectF> result;
    result.reserve(sizes.size());
    for (const double size : sizes) {
        const double area = size * scale;
        const double side = std::min(remaining.width(), remaining.height());
        if (row.isEmpty()) {
            row.append(area);
            continue;
        }
        QList<double> extended = row;
        extended.append(area);
        // With areas 6 and 2 and side 2, the ratio is 1.5 for the first alone and 8 for both, so
        // the first is placed as a 3 by 2 column and the second fills the 1 by 2 rest. A zero area
        // makes the ratio infinite, so it closes a row of positive areas.
        if (worstRatio(extended, side) <= worstRatio(row, side)) {
            row = std::move(extended);
        } else {
            result.append(layoutRow(row, remaining));
            row = {area};
        }
    }
    // The last row is still open when the sizes run out and would otherwise have no rectangles.
    result.append(layoutRow(row, remaining));
    return result;
}

} // namespace Pallesk::Treemap
