/*
 * Stacks the content and the terminal in a splitter whose handle clamps each drag before moving
 * the divider. A move emits splitterMoved, which leads to recordHeight(), where the new height is
 * stored and reported. Heights set while the terminal is being placed are kept out of that path by
 * a flag.
 */
#include "PaneTerminalSplitView.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <cmath>

namespace Pallesk {

namespace {
const QString terminalHeightKey = QStringLiteral("TerminalHeight");
} // namespace

// The divider: dragging it goes through the split view's limits.
class TerminalSplitHandle : public QSplitterHandle {
public:
    TerminalSplitHandle(PaneTerminalSplitView* splitView)
        : QSplitterHandle(Qt::Vertical, splitView), m_splitView(splitView)
    {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Where inside the handle the drag began, so the divider does not jump to the pointer.
        if (event->button() == Qt::LeftButton)
            m_grabOffset = int(event->position().y());
        QSplitterHandle::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !m_splitView) {
            QSplitterHandle::mouseMoveEvent(event);
            return;
        }
        // Measured in the split view's coordinates because the handle itself moves during the
        // drag. With the pointer at 300 and a grab offset of 2, the proposed top edge is 298.
        const int proposed =
            int(m_splitView->mapFromGlobal(event->globalPosition().toPoint()).y()) - m_grabOffset;
        m_splitView->moveDivider(m_splitView->limitedDividerPosition(proposed));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_splitView) {
            const int proposed =
                int(m_splitView->mapFromGlobal(event->globalPosition().toPoint()).y()) - m_grabOffset;
            m_splitView->moveDivider(m_splitView->limitedDividerPosition(proposed));
            return;
        }
        QSplitterHandle::mouseReleaseEvent(event);
    }

private:
    QPointer<PaneTerminalSplitView> m_splitView;
    int m_grabOffset = 0;
};

PaneTerminalSplitView::PaneTerminalSplitView(QWidget* contentView, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_contentView(contentView)
{
    if (const auto stored = Defaults::standard().real(terminalHeightKey))
        m_terminalHeight = *stored;
    setHandleWidth(1);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    addWidget(contentView);
    // Resizing the window changes the pane part first and keeps the terminal's height.
    setStretchFactor(0, 1);
    // Qt emits this when the divider is moved, not when the window is resized, so a resize leaves
    // the remembered height alone.
    connect(this, &QSplitter::splitterMoved, this, [this] { recordHeight(); });
}

QSplitterHandle* PaneTerminalSplitView::createHandle()
{
    // QSplitter calls this when a widget is added, including from the constructor above.
    return new TerminalSplitHandle(this);
}

bool PaneTerminalSplitView::isShowingTerminal() const
{
    // The parent is checked too, since the owner may have taken the view out while the pointer
    // still refers to it.
    return m_terminalView && m_terminalView->parentWidget() == this;
}

int PaneTerminalSplitView::limitedDividerPosition(int proposed) const
{
    // At height 600 with a divider of 1, the range is 140 to 489: 50 becomes 140 and 550 becomes
    // 489. Below 251 the bounds cross and the upper one wins, so the terminal keeps its minimum
    // and the pane gives way.
    const int lowest = int(minimumPaneHeight);
    const int highest = height() - int(minimumTerminalHeight) - dividerThickness();
    return std::min(std::max(proposed, lowest), highest);
}

void PaneTerminalSplitView::moveDivider(int position)
{
    if (count() < 2)
        return;
    // Handle 1 lies between the two parts; handle 0 belongs to the first widget and is never
    // visible.
    moveSplitter(position, 1);
}

void PaneTerminalSplitView::showTerminal(QWidget* terminalView, std::optional<double> height)
{
    if (!terminalView || (m_terminalView == terminalView && isShowingTerminal()))
        return;
    const double requested = height.value_or(m_terminalHeight);
    m_isPlacingTerminal = true;
    m_terminalView = terminalView;
    addWidget(terminalView);
    setStretchFactor(1, 0);
    terminalView->show();

    const int total = this->height();
    const int thickness = dividerThickness();
    // With 600 in total and a divider of 1, a request for 500 is cut to 459, leaving the pane 140.
    // The terminal's minimum is applied afterwards and so takes precedence in a short window.
    const double fitting = std::min(requested, double(total) - minimumPaneHeight - thickness);
    const int terminal = int(std::lround(std::max(fitting, minimumTerminalHeight)));
    setSizes({std::max(total - terminal - thickness, 0), terminal});

    m_isPlacingTerminal = false;
    // Remembers the request, not the fitted height, so a small window does not shrink later
    // openings.
    m_terminalHeight = requested;
}

void PaneTerminalSplitView::recordHeight()
{
    if (!isShowingTerminal() || m_isPlacingTerminal || count() < 2)
        return;
    // value(1) yields 0 when there is no second size, which the minimum check then rejects.
    const double current = sizes().value(1);
    if (current < minimumTerminalHeight || current == m_terminalHeight)
        return;
    m_terminalHeight = current;
    Defaults::standard().setReal(terminalHeightKey, current);
    if (onTerminalHeightChange)
        onTerminalHeightChange();
}

} // namespace Pallesk
