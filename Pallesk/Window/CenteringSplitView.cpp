#include "CenteringSplitView.h"

#include <QMouseEvent>
#include <QRegion>
#include <QSplitterHandle>

#include <cmath>

namespace Pallesk {

namespace {

// The divider's handle, with a grab area reaching 4 points to each side of its 1-point line.
class CenteringHandle : public QSplitterHandle {
public:
    explicit CenteringHandle(CenteringSplitView* splitView)
        : QSplitterHandle(Qt::Horizontal, splitView), m_splitView(splitView)
    {}

protected:
    // The splitter lays a handle out over its contents margins and raises it above the panes. In place of the
    // base class's 2-point margins for a thin handle these reach the divider's full grab distance; the mask
    // paints only the line, and the mouse is taken over the margins too.
    void resizeEvent(QResizeEvent* event) override
    {
        const int margin = CenteringSplitView::dividerHitDistance;
        setAttribute(Qt::WA_MouseNoMask);
        if (contentsMargins() != QMargins(margin, 0, margin, 0))
            setContentsMargins(margin, 0, margin, 0);
        setMask(QRegion(contentsRect()));
        QWidget::resizeEvent(event); // NOLINT(bugprone-parent-virtual-call): past the handle's own margins
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int x = int(m_splitView->mapFromGlobal(event->globalPosition().toPoint()).x());
        if (event->button() == Qt::LeftButton && m_splitView->isOnDivider(x)) {
            m_splitView->centerDivider();
            event->accept();
            return;
        }
        QSplitterHandle::mouseDoubleClickEvent(event);
    }

private:
    CenteringSplitView* m_splitView;
};

} // namespace

CenteringSplitView::CenteringSplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
}

QSplitterHandle* CenteringSplitView::createHandle()
{
    return new CenteringHandle(this);
}

bool CenteringSplitView::isOnDivider(int x) const
{
    if (count() != 2 || widget(0)->isHidden() || widget(1)->isHidden())
        return false;
    const double line = widget(0)->geometry().right() + 1 + handleWidth() / 2.0;
    return std::abs(x - line) <= dividerHitDistance;
}

void CenteringSplitView::centerDivider()
{
    const double middle = (width() - handleWidth()) / 2.0;
    const int position = int(std::round(middle));
    setSizes({position, width() - handleWidth() - position});
}

} // namespace Pallesk
