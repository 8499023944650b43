/*
 * Turns a three-quarter arc by a timer that start() and stop() switch together with the widget's
 * visibility, so the angle advances only between the two calls.
 */
#include "ProgressSpinner.h"

#include <QPainter>

namespace Pallesk {

namespace {
constexpr int frameMilliseconds = 33;
// A full turn takes 360 / 12 = 30 frames of 33 ms, about one second.
constexpr int stepDegrees = 12;
} // namespace

ProgressSpinner::ProgressSpinner(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(frameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + stepDegrees) % 360;
        update();
    });
    QWidget::setVisible(false);
}

void ProgressSpinner::start()
{
    m_timer.start();
    show();
}

void ProgressSpinner::stop()
{
    m_timer.stop();
    hide();
}

QSize ProgressSpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = qMax(1.5, m_diameter / 8.0);
    QPen pen(palette().color(QPalette::WindowText), width, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The stroke is centred on the arc's path, so an inset of a full width keeps it and its round
    // caps inside the widget; a diameter of 16 gives a width of 2.
    const QRectF bounds = QRectF(rect()).adjusted(width, width, -width, -width);
    // Qt angles are in sixteenths of a degree, counter-clockwise; turning clockwise reads as progress.
    painter.drawArc(bounds, -m_angle * 16, 270 * 16);
}

} // namespace Pallesk
