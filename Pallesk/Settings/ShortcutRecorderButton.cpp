/*
 * Turns a push button into a recorder with two states: toggleRecording() puts an event filter on
 * the whole application and stopRecording() takes it off. In between, eventFilter() hands the key
 * presses of its own window to handleKeyPress(), which cancels, clears, refuses or passes a
 * finished shortcut to onRecord. The button doesn't keep what it recorded; the owner shows it by
 * calling setShortcut().
 */
#include "ShortcutRecorderButton.h"

#include "KeyMapping.h"
#include "MainThread.h"

#include <QApplication>
#include <QKeyEvent>

namespace Pallesk {

ShortcutRecorderButton::ShortcutRecorderButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderButton::toggleRecording);
    updateTitle();
}

ShortcutRecorderButton::~ShortcutRecorderButton()
{
    if (m_recording)
        qApp->removeEventFilter(this);
}

void ShortcutRecorderButton::setShortcut(const std::optional<KeyboardShortcut>& shortcut)
{
    m_shortcut = shortcut;
    updateTitle();
}

void ShortcutRecorderButton::toggleRecording()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_recording) {
        stopRecording();
        return;
    }
    // Losing the focus is what ends recording when the user turns elsewhere, so the button has to
    // hold it first.
    setFocus(Qt::OtherFocusReason);
    m_recording = true;
    qApp->installEventFilter(this);
    updateTitle();
}

void ShortcutRecorderButton::stopRecording()
{
    // Focus loss and hiding call this whether or not a recording is running.
    if (!m_recording)
        return;
    m_recording = false;
    qApp->removeEventFilter(this);
    updateTitle();
}

void ShortcutRecorderButton::updateTitle()
{
    setText(m_recording ? QStringLiteral("Type Shortcut")
                        : (m_shortcut ? m_shortcut->displayString() : QStringLiteral("None")));
    // Starting from the application's palette drops the highlight colour that a recording left on
    // the button.
    QPalette palette = QApplication::palette(this);
    if (m_recording)
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Highlight));
    setPalette(palette);
}

bool ShortcutRecorderButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recording || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return false;
    // Qt also sends key events to the QWindow, which is no QWidget. Those pass, and the filter
    // meets the key again at the focused widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The key press comes to us instead of firing a shortcut.
        event->accept();
        return true;
    }
    handleKeyPress(static_cast<const QKeyEvent&>(*event));
    return true;
}

void ShortcutRecorderButton::handleKeyPress(const QKeyEvent& event)
{
    // Modifiers outside the mask don't count, so Escape with one of them still cancels.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & KeyMapping::shortcutModifiers;
    if (modifiers == Qt::NoModifier) {
        if (event.key() == Qt::Key_Escape) {
            stopRecording();
            return;
        }
        if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) {
            stopRecording();
            if (onRecord)
                onRecord(std::nullopt);
            return;
        }
    }
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        // A modifier alone: the key itself is still to come.
        return;
    default:
        break;
    }
    const auto shortcut = KeyboardShortcut::fromKeyEvent(event);
    // Shift+A has none of these bits and is refused, Ctrl+A has one, and F5 passes without any.
    // accepts() is asked last, and without it nothing more is checked.
    const quint64 needed =
        KeyboardShortcut::commandBit | KeyboardShortcut::optionBit | KeyboardShortcut::controlBit;
    if (!shortcut || (!(shortcut->modifierRawValue & needed) && !shortcut->isFunctionKey()) ||
        (accepts && !accepts(*shortcut))) {
        refuse();
        return;
    }
    // Recording has ended before the callback runs, so onRecord finds an idle button and may call
    // setShortcut().
    stopRecording();
    if (onRecord)
        onRecord(shortcut);
}

void ShortcutRecorderButton::refuse()
{
    QApplication::beep();
    Q_EMIT refused();
}

void ShortcutRecorderButton::focusOutEvent(QFocusEvent* event)
{
    stopRecording();
    QPushButton::focusOutEvent(event);
}

void ShortcutRecorderButton::hideEvent(QHideEvent* event)
{
    stopRecording();
    QPushButton::hideEvent(event);
}

} // namespace Pallesk
