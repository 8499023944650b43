#pragma once

#include "KeyboardShortcut.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace Pallesk {

// The button that shows a command's shortcut and records a new one: a click starts recording ("Type
// Shortcut"), and while it records, an application-wide event filter takes every key press of its window
// (shortcut checks included, so no menu command fires) and lets other windows' keys pass. Escape alone keeps
// the old shortcut, Backspace or Delete alone asks for none. A shortcut needs Ctrl, Alt or Meta, or is one of
// F1 to F35 alone; anything else beeps and recording goes on, as it does for a shortcut that accepts()
// refuses. Clicking again, losing the focus or leaving the window ends recording unchanged. Main thread
// only.
class ShortcutRecorderButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShortcutRecorderButton(QWidget* parent = nullptr);
    ~ShortcutRecorderButton() override;

    // The shortcut shown while not recording.
    void setShortcut(const std::optional<KeyboardShortcut>& shortcut);
    [[nodiscard]] const std::optional<KeyboardShortcut>& shortcut() const { return m_shortcut; }
    [[nodiscard]] bool isRecording() const { return m_recording; }

    void toggleRecording();
    void stopRecording();

    // A recorded shortcut, or none for "remove it".
    std::function<void(const std::optional<KeyboardShortcut>&)> onRecord;
    // Whether a recorded shortcut may be used; a refused one beeps and recording goes on.
    std::function<bool(const KeyboardShortcut&)> accepts;

Q_SIGNALS:
    // The system beep sounded (a key that is no shortcut, or one refused).
    void refused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void handleKeyPress(const QKeyEvent& event);
    void refuse();
    void updateTitle();

    std::optional<KeyboardShortcut> m_shortcut;
    bool m_recording = false;
};

} // namespace Pallesk
