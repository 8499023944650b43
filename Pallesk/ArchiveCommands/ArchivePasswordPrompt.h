#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace Pallesk {

// Asks for an archive's password: a window-modal alert on the window (its own modal box without one) with a
// masked field, which has the focus. The answer is the typed text, or none for Cancel or an empty field.
// The text is handed only to the completion; it is never shown, logged or stored.
namespace ArchivePasswordPrompt {

// action: "open" or "extract"; the first button is the action with a capital first letter.
QDialog* ask(QWidget* window, const QString& archiveName, const QString& action,
             std::function<void(std::optional<QString> password)> completion);

} // namespace ArchivePasswordPrompt

} // namespace Pallesk
