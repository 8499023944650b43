/*
 * Measures, then draws, a capsule of symbol and label. makeImage() calls measure() once and hands
 * the result, with the same label font, to an icon engine, so what is painted fits what was
 * measured. The engine keeps no finished picture: each paint scales the measured layout to the
 * rectangle it gets and reads the application palette anew.
 */
#include "StatusBadge.h"

#include "SymbolIcons.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace Pallesk::StatusBadge {

namespace {

// These three also enter the width in measure(), so the drawing in paint() and the measured size
// have to change together.
constexpr qreal leadingSpace = 6;
constexpr qreal symbolGap = 3;
constexpr qreal trailingSpace = 6;
constexpr qreal backgroundAlpha = 0.22;

// The symbol's side: the em of a font one point smaller than the reference.
int symbolSide(const QFont& referenceFont)
{
    // The reference size is read in points when it has one; a font set in pixels reports a point
    // size of -1 and takes the other branch. Either way the result stays at 1 or more.
    QFont font = labelFont(referenceFont);
    if (referenceFont.pointSizeF() > 0)
        font.setPointSizeF(std::max(1.0, referenceFont.pointSizeF() - 1));
    else
        font.setPixelSize(std::max(1, referenceFont.pixelSize() - 1));
    font.setWeight(QFont::DemiBold);
    return QFontInfo(font).pixelSize();
}

// Takes only the shape from the symbol: SourceIn keeps the alpha of what is already there and
// replaces its colour with the tint. The size is in logical units, so 12 by 12 at a scale of 2
// becomes 24 by 24 pixels.
QPixmap tintedSymbol(const QIcon& symbol, const QColor& tint, const QSizeF& size, qreal scale)
{
    const QSize pixels = (size * scale).toSize();
    QPixmap pixmap = symbol.pixmap(pixels);
    if (pixmap.isNull())
        return pixmap;
    // An icon may return another size than the one asked for.
    pixmap = pixmap.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
    painter.end();
    // Set only after the fill, which covers the pixmap in pixels.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Draws the badge whenever it is shown, in the palette of that moment.
class BadgeEngine final : public QIconEngine {
public:
    BadgeEngine(QString label, QFont font, QColor tint, QIcon symbol, Metrics metrics)
        : m_label(std::move(label)), m_font(std::move(font)), m_tint(std::move(tint)),
          m_symbol(std::move(symbol)), m_metrics(metrics)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QSizeF size = m_metrics.size;
        if (size.isEmpty() || rect.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // From here on, coordinates are those of the measured badge. The smaller of the two ratios
        // makes it fit in both directions; space left over stays at the right or the bottom.
        painter->translate(rect.topLeft());
        const qreal scale = std::min(rect.width() / size.width(), rect.height() / size.height());
        painter->scale(scale, scale);

        const qreal height = size.height();
        QColor background = m_tint;
        background.setAlphaF(backgroundAlpha);
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        // A radius of half the height turns both ends into half circles.
        painter->drawRoundedRect(QRectF(QPointF(0, 0), size), height / 2, height / 2);

        const QSizeF symbolSize = m_metrics.symbolSize;
        if (!symbolSize.isEmpty()) {
            // The symbol is rendered for the pixels it will really cover, the device's ratio times
            // the scale above, so it stays sharp on dense screens.
            const qreal deviceScale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            const QPixmap symbol = tintedSymbol(m_symbol, m_tint, symbolSize, deviceScale * scale);
            painter->drawPixmap(QRectF(QPointF(leadingSpace, (height - symbolSize.height()) / 2), symbolSize),
                                symbol, QRectF(symbol.rect()));
        }

        const QPalette palette = QApplication::palette();
        painter->setPen(palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                      QPalette::WindowText));
        painter->setFont(m_font);
        // The gap is added even without a symbol, as in measure(): the label then starts at 9.
        const qreal textX = symbolSize.width() + leadingSpace + symbolGap;
        const qreal textY = (height - m_metrics.textHeight) / 2;
        // drawText() takes the baseline, not the top, hence the ascent.
        painter->drawText(QPointF(textX, textY + QFontMetricsF(m_font).ascent()), m_label);
        painter->restore();
    }

    // Never larger than the badge itself: a badge of 78 by 18 stays so in 1000 by 1000, and
    // shrinks to 39 by 9 in 39 by 18.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize own = m_metrics.size;
        if (size.width() >= own.width() && size.height() >= own.height())
            return own;
        return own.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize logical = actualSize(size, mode, state);
        // The canvas is counted in pixels, while painting goes on in logical units through the
        // device pixel ratio: 78 by 18 at a scale of 2 gives 156 by 36 pixels. The ratio has to be
        // set before the painter starts.
        QPixmap pixmap((QSizeF(logical) * scale).toSize());
        if (pixmap.isNull())
            return pixmap;
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap's content is undefined, and the badge leaves its corners unpainted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), logical), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_metrics.size}; }

    [[nodiscard]] QIconEngine* clone() const override { return new BadgeEngine(*this); }
    [[nodiscard]] QString key() const override { return QStringLiteral("StatusBadge"); }

private:
    QString m_label;
    QFont m_font;
    QColor m_tint;
    QIcon m_symbol;
    Metrics m_metrics;
};

} // namespace

QFont labelFont(const QFont& referenceFont)
{
    QFont font = QApplication::font();
    if (referenceFont.pointSizeF() > 0)
        font.setPointSizeF(referenceFont.pointSizeF());
    else if (referenceFont.pixelSize() > 0)
        font.setPixelSize(referenceFont.pixelSize());
    font.setWeight(QFont::Medium);
    return font;
}

Metrics measure(const QString& label, const QString& symbolName, const QFont& referenceFont)
{
    Metrics metrics;
    const QFontMetricsF text(labelFont(referenceFont));
    metrics.textWidth = text.horizontalAdvance(label);
    metrics.textHeight = text.height();
    if (!SymbolIcons::icon(symbolName).isNull()) {
        const int side = symbolSide(referenceFont);
        metrics.symbolSize = QSizeF(side, side);
    }
    // With a symbol of 12 and a label 50.3 wide and 15.2 high, this gives 6 + 12 + 3 + 51 + 6 = 78
    // by 16 + 2 = 18. Rounding the label up keeps its last pixel inside.
    metrics.size = QSize(int(leadingSpace + metrics.symbolSize.width() + symbolGap +
                             std::ceil(metrics.textWidth) + trailingSpace),
                         int(std::ceil(metrics.textHeight) + 2));
    return metrics;
}

QIcon makeImage(const QString& label, const QString& symbolName, const QColor& tint,
                const QFont& referenceFont)
{
    const Metrics metrics = measure(label, symbolName, referenceFont);
    // The icon takes ownership of the engine.
    return QIcon(
        new BadgeEngine(label, labelFont(referenceFont), tint, SymbolIcons::icon(symbolName), metrics));
}

} // namespace Pallesk::StatusBadge
