/*
 * Supplies the fonts, colours, pixmaps and text helpers that transfer views share. Fonts derive
 * from the application font and colours from the palette passed in, both read at each call, so
 * nothing is cached here.
 */
#include "TransferViewStyle.h"

#include "SymbolIcons.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace Pallesk::TransferViewStyle {

namespace {

constexpr qreal smallFontPoints = 2;

} // namespace

QFont systemFont(int extraPoints, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A font sized in pixels reports -1 points and keeps its size.
    if (extraPoints != 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + extraPoints);
    font.setWeight(weight);
    return font;
}

QFont smallFont()
{
    QFont font = QApplication::font();
    // Shrinks only fonts above 8 points: 13 becomes 11, while 8 stays 8. Fonts sized in pixels are
    // left alone too.
    if (font.pointSizeF() > smallFontPoints + 6)
        font.setPointSizeF(font.pointSizeF() - smallFontPoints);
    return font;
}

QColor secondaryTextColor(const QPalette& palette)
{
    return statusTintColor(StatusTint::secondaryLabel, palette);
}

QColor tertiaryTextColor(const QPalette& palette)
{
    // The normal text colour at 35 percent opacity, so it follows light and dark palettes.
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.35);
    return color;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Setting a palette propagates it and restyles the widget: only when the colour changes.
    if (widget->palette().color(QPalette::WindowText) == color &&
        widget->palette().color(QPalette::Text) == color)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QPixmap statusPixmap(const TransferStatusSymbol& symbol, const QPalette& palette, int side)
{
    return SymbolIcons::tintedIcon(symbol.name, statusTintColor(symbol.tint, palette), side).pixmap(side);
}

// Escaping turns a<b into a&lt;b, and the pre style keeps repeated spaces and line breaks that
// HTML would collapse.
QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QLabel* makePlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // By default QLabel guesses the format and would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace Pallesk::TransferViewStyle
