/*
 * Builds an alert with a masked text field and turns the chosen button and the typed text into one
 * optional password for the completion. The caller gets the dialog back at once; the answer comes
 * later through the completion.
 */
#include "ArchivePasswordPrompt.h"

#include "Sheets.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace Pallesk::ArchivePasswordPrompt {

QDialog* ask(QWidget* window, const QString& archiveName, const QString& action,
             std::function<void(std::optional<QString> password)> completion)
{
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("“") + archiveName + QStringLiteral("” is protected with a password.");
    alert.informativeText = QStringLiteral("Enter its password to ") + action + QStringLiteral(" it.");
    QString button = action;
    if (!button.isEmpty())
        button[0] = button[0].toUpper();
    alert.buttons = {button, QStringLiteral("Cancel")};
    alert.style = Sheets::Alert::Style::informational;
    alert.cancelButton = 1;
    alert.defaultButton = 0;

    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("archivePasswordField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QStringLiteral("Password"));
    field->setFixedSize(260, 22);
    QPointer<QLineEdit> guarded(field);
    auto* dialog = Sheets::showAccessoryAlert(window, alert, field, [guarded, completion](int chosen) {
        std::optional<QString> password;
        // Button 0 is the action. An empty field counts as no answer, just as Cancel does.
        if (chosen == 0 && guarded && !guarded->text().isEmpty())
            password = guarded->text();
        // The text is cleared before the completion runs, because the completion may itself open
        // the next prompt.
        if (guarded)
            guarded->clear();
        if (completion)
            completion(std::move(password));
    });
    // The focus is set from the event loop, after this function has returned; the timer is dropped
    // if the field is gone by then.
    QTimer::singleShot(0, field, [guarded] {
        if (guarded)
            guarded->setFocus(Qt::OtherFocusReason);
    });
    return dialog;
}

} // namespace Pallesk::ArchivePasswordPrompt
