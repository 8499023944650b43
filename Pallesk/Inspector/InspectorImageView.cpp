/*
 * Paints one image centred in the widget: the setters store a value and ask for a repaint, and
 * each paint works out the fit afresh from the widget's current size.
 */
#include "InspectorImageView.h"

#include <QPainter>

namespace Pallesk {

InspectorImageView::InspectorImageView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void InspectorImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void InspectorImageView::setScalesUp(bool scalesUp)
{
    m_scalesUp = scalesUp;
    update();
}

void InspectorImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    const qreal ratio = m_image.devicePixelRatio() > 0 ? m_image.devicePixelRatio() : 1;
    // A 200 x 100 image with ratio 2 counts as 100 x 50; in a 50 x 50 box it shrinks to 50 x 25,
    // 12.5 below the top.
    QSizeF size = QSizeF(m_image.size()) / ratio;
    const QSizeF box = rect().size();
    if (m_scalesUp || size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    const QRectF target(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

} // namespace Pallesk
