/*
 * Lets QLabel hold the text for its size but paints it itself, elided to the current width.
 */
#include "StatusLabel.h"

#include "SystemColors.h"

#include <QPainter>

namespace Pallesk {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    setFont(small);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::setStatus(const QString& text, bool isError)
{
    m_fullText = text;
    m_isError = isError;
    setText(text);
    setAccessibleName(text);
    // setText() may find nothing to change when only the error flag differs, so the repaint is
    // requested here.
    update();
}

QSize StatusLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets the pane shrink below the text's length; the height stays the
    // label's own.
    return {0, QLabel::minimumSizeHint().height()};
}

void StatusLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = palette().color(QPalette::WindowText);
    if (m_isError)
        color = QColor(SystemColors::red);
    else
        color.setAlphaF(0.6);
    painter.setPen(color);
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter),
                     fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width()));
}

} // namespace Pallesk
