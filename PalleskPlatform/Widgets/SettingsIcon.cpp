/*
 * Paints a rounded tile with a vertical gradient, a little lighter than its colour at the top and
 * a little darker at the bottom, and centres a white symbol from SymbolIcons on it.
 */
#include "SettingsIcon.h"

#include "SymbolIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Pallesk {

SettingsIcon::SettingsIcon(QString symbolName, QColor color, int sideInPoints, QWidget* parent)
    : QWidget(parent), m_symbolName(std::move(symbolName)), m_color(std::move(color)), m_side(sideInPoints)
{
    setFixedSize(m_side, m_side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int SettingsIcon::symbolSide() const
{
    return int(std::lround(m_side * 0.55));
}

void SettingsIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, m_side, m_side);
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, m_color.lighter(115));
    gradient.setColorAt(1, m_color.darker(110));
    QPainterPath path;
    path.addRoundedRect(tile, cornerRadius(), cornerRadius());
    painter.fillPath(path, gradient);
    const int symbol = symbolSide();
    // The symbol is requested in device pixels but painted into a target in points: a 40-point
    // tile holds a 22-point symbol 9 points from each edge, requested at 44 on a screen with ratio
    // 2.
    const QIcon icon = SymbolIcons::tintedIcon(m_symbolName, Qt::white, symbol * devicePixelRatio());
    const QRect target((m_side - symbol) / 2, (m_side - symbol) / 2, symbol, symbol);
    icon.paint(&painter, target);
}

} // namespace Pallesk
