#pragma once

#include <QList>
#include <QRectF>

namespace Pallesk {

// Squarified treemap layout: one rectangle per size, in input order, tiling the rectangle.
namespace Treemap {

[[nodiscard]] QList<QRectF> layout(const QList<double>& sizes, const QRectF& rect);
// Lays one row of areas along the shorter side of remaining, which loses the row's strip.
[[nodiscard]] QList<QRectF> layoutRow(const QList<double>& row, QRectF& remaining);

} // namespace Treemap

} // namespace Pallesk
