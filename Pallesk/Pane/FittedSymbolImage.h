#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Pallesk {

// A symbol drawn at 12 points in the accent colour, shrunk to fit a 16 × 16 point square (never enlarged)
// and centred in it; absent for a symbol the program does not know.
[[nodiscard]] std::optional<QPixmap> fittedSymbolImage(const QString& symbolName, const QColor& accentColor);
// The placement of a symbol of size in the 16-point square: scaled down to fit, centred.
[[nodiscard]] QRectF fittedSymbolRect(const QSizeF& symbolSize);

} // namespace Pallesk
