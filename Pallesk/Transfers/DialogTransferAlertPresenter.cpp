/*
 * Builds the conflict question and the failure box as dialogs and gives each to
 * Sheets::presentDialog with the window that frontWindow picks. A conflict's answer comes back
 * later through the dialog's finished signal, unless the function returned by askConflict has
 * withdrawn the question first. A failure box reports nothing back.
 */
#include "DialogTransferAlertPresenter.h"

#include "Sheets.h"
#include "TransferConflictDialog.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

namespace Pallesk {

QWidget* DialogTransferAlertPresenter::frontWindow()
{
    if (auto* active = QApplication::activeWindow())
        return active;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget))
            return widget;
    }
    return nullptr;
}

std::function<void()> DialogTransferAlertPresenter::askConflict(const TransferConflictQuestion& question,
                                                                ConflictAnswer answer)
{
    auto* window = frontWindow();
    auto* dialog = new TransferConflictDialog(question, window);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int response) {
        answer(response, dialog->appliesToAll());
    });
    Sheets::presentDialog(dialog, window);
    // The dialog may be gone before the caller uses this; the QPointer then reads null and the
    // call does nothing.
    return [guard = QPointer<TransferConflictDialog>(dialog)] {
        if (!guard)
            return;
        // Closing a visible dialog rejects it and emits finished, so without this a withdrawn
        // question would still call answer. It drops every receiver of finished, not just the
        // lambda connected above.
        QObject::disconnect(guard, &QDialog::finished, nullptr, nullptr);
        guard->close();
    };
}

void DialogTransferAlertPresenter::showFailure(const QString& description,
                                               const std::optional<QString>& recoverySuggestion,
                                               const std::optional<QString>& details)
{
    auto* window = frontWindow();
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), description, QMessageBox::Ok, window);
    if (recoverySuggestion)
        alert->setInformativeText(*recoverySuggestion);
    // Behind the box's "Show Details…" button.
    if (details)
        alert->setDetailedText(*details);
    Sheets::presentDialog(alert, window);
}

} // namespace Pallesk
