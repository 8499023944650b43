#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class QDialog;
class QMessageBox;
class QWidget;

namespace Pallesk {

// Sheets are window-modal dialogs: they block their window only, never the application, and report their
// answer through a completion closure (no nested event loop). Every alert (and every message box shown
// through beginSheet or presentDialog) fits its screen: a word too wide to wrap (a long file name) may break
// after any character, so no line runs past the box's edge; its message keeps at most 600 characters, its
// informative text 1,500, and a box still taller than most of the screen loses the ends of its texts
// ("…") until it fits, so its buttons are always in reach.
namespace Sheets {

struct Alert {
    enum class Style { informational, warning, critical };

    QString messageText;
    QString informativeText;
    // Button titles; "OK" when empty.
    QStringList buttons;
    Style style = Style::warning;
    // The index of the button that Escape chooses; absent: the last button when there are several.
    std::optional<int> cancelButton;
    // The index of the button that Return chooses; absent: the first.
    std::optional<int> defaultButton;
    // Behind the box's "Show Details…" button when not empty (an error's details).
    QString detailedText;
};

// Shows alert on window's top-level window; completion receives the index of the chosen button. Answers the
// box (owned by the window; deleted after it closes).
QMessageBox* showAlert(QWidget* window, const Alert& alert, std::function<void(int button)> completion = {});

// Shows alert with a view of the caller's under its texts (a field, a check box, a row of labels) as a sheet
// of window's top-level window, or as a modal box of its own when window is null; the box takes ownership
// of accessory. completion receives the index of the chosen button; Escape chooses the cancel button. Answers
// the box (deleted after it closes).
QDialog* showAccessoryAlert(QWidget* window, const Alert& alert, QWidget* accessory,
                            std::function<void(int button)> completion = {});

// Shows an alert of the application, in no window (a modal box of its own), from its parts.
QMessageBox* showApplicationAlert(Alert::Style style, const QString& message, const QString& informativeText,
                                  QStringList buttons = {}, std::function<void(int button)> completion = {});

// Shows an error as a sheet: its description as the message, its recovery suggestion below. A cancellation
// shows nothing and answers null.
QMessageBox* presentError(QWidget* window, const std::exception_ptr& error,
                          std::function<void()> completion = {});

// Shows dialog as a sheet of window's top-level window; completion receives the dialog's result code. The
// dialog is deleted after it closes.
void beginSheet(QWidget* window, QDialog* dialog, std::function<void(int result)> completion = {});

// Shows dialog window-modally on window (application-modally without one) and deletes it once it closes.
// Neither waits for the answer.
void presentDialog(QDialog* dialog, QWidget* window);

} // namespace Sheets

} // namespace Pallesk
