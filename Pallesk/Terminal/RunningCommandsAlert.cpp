/*
 * Builds the warning box about commands still running; the caller's verb serves both as the start
 * of the question and as the confirming button's label, and the count picks singular or plural
 * wording.
 */
#include "RunningCommandsAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace Pallesk {

namespace RunningCommandsAlert {

QString message(int count, const QString& object, const QString& verb)
{
    // Only exactly 1 is singular; 0 takes the plural wording as well.
    if (count == 1)
        return verb + u' ' + object + QStringLiteral(" while a Terminal is running a command?");
    return verb + u' ' + object + QStringLiteral(" while ") + QString::number(count) +
           QStringLiteral(" Terminals are running commands?");
}

QString informativeText(int count)
{
    return count == 1 ? QStringLiteral("What’s running in it will stop.")
                      : QStringLiteral("What’s running in them will stop.");
}

} // namespace RunningCommandsAlert

QMessageBox* makeRunningCommandsAlert(int count, const QString& object, const QString& verb, QWidget* parent)
{
    // With a null parent nothing owns the box, so the caller must delete it.
    auto* alert = new QMessageBox(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(RunningCommandsAlert::message(count, object, verb));
    alert->setInformativeText(RunningCommandsAlert::informativeText(count));
    QPushButton* confirm = alert->addButton(verb, QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return confirms; Escape picks Cancel, the one button with the reject role.
    alert->setDefaultButton(confirm);
    return alert;
}

} // namespace Pallesk
