#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace Pallesk {

// The small capsule images on the buttons of the pane's status bar: a tinted symbol followed by a short
// label, on a faint background of the same tint. Stateless drawing functions; main thread only.
namespace StatusBadge {

// What a badge measures, in device-independent pixels.
struct Metrics {
    // The symbol's size; empty when the symbol is unknown.
    QSizeF symbolSize{0, 0};
    // The label's width and height in the label font.
    qreal textWidth = 0;
    qreal textHeight = 0;
    // The whole badge: 6 before the symbol, 3 between symbol and label, 6 after the label; the label's
    // height plus 2.
    QSize size;
};

// The label font: the system font at the reference font's size, medium weight.
[[nodiscard]] QFont labelFont(const QFont& referenceFont);
[[nodiscard]] Metrics measure(const QString& label, const QString& symbolName, const QFont& referenceFont);

// The badge as an image that draws itself when shown, so the label takes the palette's text colour of the
// moment. Never fails: a symbol name the program does not know gives a badge without the symbol.
[[nodiscard]] QIcon makeImage(const QString& label, const QString& symbolName, const QColor& tint,
                              const QFont& referenceFont);

} // namespace StatusBadge

} // namespace Pallesk
