/*
 * Builds the band as a fixed-height child of the container and puts it first in the container's
 * box layout, with the view filling a row inside it.
 */
#include "TitlebarStrip.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace Pallesk {

void pinToTitlebarStrip(QWidget* view, int leadingInset, QWidget* container)
{
    auto* layout = qobject_cast<QBoxLayout*>(container->layout());
    if (!layout) {
        // A widget holds only one layout, so one that is not a box layout has to go before the new
        // one is installed.
        delete container->layout();
        auto* box = new QVBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        layout = box;
    }
    auto* strip = new QWidget(container);
    strip->setObjectName(QStringLiteral("titlebarStrip"));
    strip->setFixedHeight(titlebarStripHeight);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(leadingInset, 0, titlebarStripTrailingRoom, 0);
    row->setSpacing(0);
    row->addWidget(view, 1, Qt::AlignVCenter);
    layout->insertWidget(0, strip);
}

} // namespace Pallesk
