#include "TransfersPopover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace Pallesk {

TransfersPopover::TransfersPopover(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

TransfersPopover::~TransfersPopover()
{
    stopWatching();
}

void TransfersPopover::showAt(const QRect& geometry, QWidget* transientParent)
{
    setGeometry(geometry);
    m_owner = transientParent ? transientParent->window() : nullptr;
    if (m_owner && m_owner->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    show();
    raise();
    if (!m_isWatching) {
        qApp->installEventFilter(this);
        m_isWatching = true;
    }
}

bool TransfersPopover::isInside(const QWidget* widget) const
{
    return widget && widget->window() == this;
}

bool TransfersPopover::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || isInside(widget))
            break;
        if (m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget)))
            break;
        // Closed, and the press goes on to the widget it was meant for.
        hide();
        break;
    }
    case QEvent::ShortcutOverride:
        // Escape is the panel's before it is any shortcut's.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
            hide();
            return true;
        }
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowDeactivate:
        // The window it stands on moved away or another window (a dialog) came to the front.
        if (m_owner && watched == m_owner)
            hide();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TransfersPopover::hideEvent(QHideEvent* event)
{
    stopWatching();
    QFrame::hideEvent(event);
}

void TransfersPopover::stopWatching()
{
    if (m_isWatching) {
        qApp->removeEventFilter(this);
        m_isWatching = false;
    }
}

} // namespace Pallesk
