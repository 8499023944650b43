#include "FlippedStackView.h"

#include <QVBoxLayout>

#include <algorithm>

namespace Pallesk {

FlippedStackView::FlippedStackView(int spacing, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // The room left goes below the last view.
    m_layout->addStretch(1);
}

void FlippedStackView::addArrangedView(QWidget* view)
{
    insertArrangedView(int(m_views.size()), view);
}

void FlippedStackView::insertArrangedView(int index, QWidget* view)
{
    if (const auto current = m_views.indexOf(view); current >= 0) {
        if (current == index)
            return;
        m_views.removeAt(current);
        m_layout->removeWidget(view);
    }
    index = std::clamp(index, 0, int(m_views.size()));
    m_views.insert(index, view);
    m_layout->insertWidget(index, view);
}

void FlippedStackView::removeArrangedView(QWidget* view)
{
    if (!m_views.removeOne(view))
        return;
    m_layout->removeWidget(view);
    delete view;
}

int FlippedStackView::fittingHeight() const
{
    int height = 0;
    int shown = 0;
    for (auto* view : m_views) {
        // A view added to a shown stack is shown on the next turn of the event loop: it counts already.
        if (view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        height += view->sizeHint().height();
        ++shown;
    }
    return height + std::max(0, shown - 1) * m_layout->spacing();
}

} // namespace Pallesk
