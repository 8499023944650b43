/*
 * Measures and paints the text with the same font and flags, so the height reported to the layout
 * is the height the wrapped text fills. Text and font changes call updateGeometry(), which makes
 * the layout ask for the sizes again; a colour change only repaints.
 */
#include "WrappingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace Pallesk {

namespace {
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void WrappingLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void WrappingLabel::setTextColor(const QColor& color)
{
    m_color = color;
    update();
}

int WrappingLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // Empty text still counts as one line high.
    if (m_text.isEmpty())
        return metrics.height();
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), textFlags, m_text).height();
}

QSize WrappingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 120 wide asks for a width of 121; text 900 wide asks for 400 and the height it wraps to
    // there.
    const int width = std::min(metrics.horizontalAdvance(m_text) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(u'W'), metrics.height()};
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.drawText(rect(), textFlags, m_text);
}

void WrappingLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace Pallesk
