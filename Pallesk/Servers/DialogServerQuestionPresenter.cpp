/*
 * Shows connection questions as dialogs and reports the outcome through a callback. ask() builds a
 * message box with the question's buttons and askPassword() a password prompt; both answer from
 * the dialog's finished signal, present it through Sheets and return a function that takes it down
 * unanswered. Everything here handles widgets and so belongs on the main thread.
 */
#include "DialogServerQuestionPresenter.h"

#include "PlatformWords.h"
#include "Sheets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pallesk {

namespace {

// The returned function may be called late: the QPointer turns null when the dialog is destroyed,
// and the call then does nothing.
std::function<void()> withdrawal(QDialog* dialog)
{
    return [guard = QPointer<QDialog>(dialog)] {
        if (!guard)
            return;
        // Cut before closing, since closing emits finished and the answer callback would otherwise
        // run for a withdrawn question.
        QObject::disconnect(guard, &QDialog::finished, nullptr, nullptr);
        guard->close();
    };
}

} // namespace

PasswordPromptDialog::PasswordPromptDialog(const PasswordQuestion& question, QWidget* parent)
    : QDialog(parent)
{
    auto* message = new QLabel(question.messageText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(question.informativeText);
    informative->setWordWrap(true);
    m_field = new QLineEdit;
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setFixedWidth(260);
    m_remember = new QCheckBox(QStringLiteral("Remember in %1").arg(PlatformWords::keyringTitle()));
    m_remember->setChecked(true);
    auto* buttons = new QDialogButtonBox;
    auto* connect = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect->setDefault(true);
    // Qualified, because the local button named connect hides QObject's function here.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The labels, field and buttons were created without a parent; adding them to this layout
    // makes the dialog their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addSpacing(8);
    layout->addWidget(m_field);
    layout->addWidget(m_remember);
    layout->addWidget(buttons);
    m_field->setFocus();
}

PasswordAnswer PasswordPromptDialog::answer() const
{
    return PasswordAnswer{m_field->text(), m_remember->isChecked()};
}

std::function<void()> DialogServerQuestionPresenter::ask(const ServerQuestion& question, QWidget* window,
                                                         std::function<void(int button)> answer)
{
    auto* alert = new QMessageBox(question.isCritical ? QMessageBox::Critical : QMessageBox::Question,
                                  QString(), question.messageText, QMessageBox::NoButton, window);
    alert->setInformativeText(question.informativeText);
    QList<QAbstractButton*> buttons;
    for (qsizetype index = 0; index < question.buttons.size(); ++index) {
        // The exact text "Cancel" marks the button that Escape or closing the box stands for.
        const bool cancels = question.buttons[index] == u"Cancel";
        auto* button = alert->addButton(question.buttons[index],
                                        cancels ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons.append(button);
        if (index == question.defaultButton)
            alert->setDefaultButton(button);
        if (cancels)
            alert->setEscapeButton(button);
    }
    // The index comes from this list, which keeps the question's order however the platform
    // arranges the buttons: with "Connect" and "Cancel", Cancel gives 1. indexOf gives -1 when no
    // listed button was clicked.
    QObject::connect(alert, &QDialog::finished, alert, [alert, buttons, answer = std::move(answer)](int) {
        answer(static_cast<int>(buttons.indexOf(alert->clickedButton())));
    });
    Sheets::presentDialog(alert, window);
    return withdrawal(alert);
}

std::function<void()>
DialogServerQuestionPresenter::askPassword(const PasswordQuestion& question, QWidget* window,
                                           std::function<void(std::optional<PasswordAnswer>)> answer)
{
    auto* dialog = new PasswordPromptDialog(question, window);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        // Accepting with an empty field still gives an answer, with an empty password; only a
        // dismissed dialog gives none.
        answer(result == QDialog::Accepted ? std::optional(dialog->answer()) : std::nullopt);
    });
    Sheets::presentDialog(dialog, window);
    return withdrawal(dialog);
}

} // namespace Pallesk
