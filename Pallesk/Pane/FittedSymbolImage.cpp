/*
 * Draws a tinted symbol into a transparent 16 × 16 pixmap, at the place fittedSymbolRect() works
 * out.
 */
#include "FittedSymbolImage.h"

#include "SymbolIcons.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace Pallesk {

namespace {
constexpr qreal side = 16;
constexpr int symbolPointSize = 12;
} // namespace

QRectF fittedSymbolRect(const QSizeF& symbolSize)
{
    // Keeps a zero width or height out of the divisions below.
    if (symbolSize.isEmpty())
        return {};
    // The 1 prevents enlarging: 32 × 16 is halved to 16 × 8 and placed at (0, 4), while 12 × 12
    // keeps its size at (2, 2).
    const qreal scale = std::min({side / symbolSize.width(), side / symbolSize.height(), qreal(1)});
    const QSizeF scaled = symbolSize * scale;
    return {(side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height()};
}

std::optional<QPixmap> fittedSymbolImage(const QString& symbolName, const QColor& accentColor)
{
    const QIcon symbol = SymbolIcons::tintedIcon(symbolName, accentColor, symbolPointSize);
    if (symbol.isNull())
        return std::nullopt;
    const QPixmap drawn = symbol.pixmap(symbolPointSize, symbolPointSize);
    QPixmap image{int(side), int(side)};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is measured in device-independent units, the source in pixels, so a 24-pixel
    // drawing with ratio 2 is placed as 12 points.
    painter.drawPixmap(fittedSymbolRect(drawn.deviceIndependentSize()), drawn, QRectF(drawn.rect()));
    return image;
}

} // namespace Pallesk
