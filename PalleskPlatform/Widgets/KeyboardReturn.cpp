#include "KeyboardReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace Pallesk {

namespace {

bool isDialog(const QObject* object)
{
    const auto* widget = qobject_cast<const QDialog*>(object);
    return widget && widget->isWindow();
}

// The visible window a dialog belongs to: its parent's window, or that one's own when the parent is a dialog
// that has gone meanwhile.
QWidget* returnWindow(QWidget* dialog)
{
    QWidget* parent = dialog->parentWidget();
    while (parent) {
        QWidget* window = parent->window();
        if (window->isVisible() && window != dialog)
            return window;
        parent = window->parentWidget();
    }
    return nullptr;
}

} // namespace

void KeyboardReturn::install()
{
    static QPointer<KeyboardReturn> installed;
    auto* application = QCoreApplication::instance();
    if (installed || !application)
        return;
    installed = new KeyboardReturn(application);
    application->installEventFilter(installed);
}

KeyboardReturn::KeyboardReturn(QObject* parent) : QObject(parent) {}

bool KeyboardReturn::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous hide is the window system's (a minimised dialog), which closes nothing.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() &&
        isDialog(watched)) {
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            dialogShown(dialog);
        else
            dialogHidden(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardReturn::dialogShown(QWidget* dialog)
{
    if (m_cameFrom.contains(dialog))
        return;
    QWidget* focus = QApplication::focusWidget();
    m_cameFrom.insert(dialog, focus && focus->window() != dialog ? focus : nullptr);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { m_cameFrom.remove(dialog); });
}

void KeyboardReturn::dialogHidden(QWidget* dialog)
{
    const QPointer<QWidget> cameFrom = m_cameFrom.take(dialog);
    QWidget* owner = returnWindow(dialog);
    // A box of the application (no parent) goes back to where the keyboard was.
    if (!owner && cameFrom && cameFrom->window()->isVisible())
        owner = cameFrom->window();
    const QPointer<QWidget> window = owner;
    if (!window)
        return;
    // After the closing dialog's own handlers, which may open the next one.
    QTimer::singleShot(0, window, [window, cameFrom] {
        if (!window || !window->isVisible())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            return;
        QWidget* target =
            cameFrom && cameFrom->isVisible() && cameFrom->isEnabled() && cameFrom->window() == window
                ? cameFrom.data()
                : window->focusWidget();
        window->activateWindow();
        if (target)
            target->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace Pallesk
