#include "Sheets.h"

#include "Error.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace Pallesk::Sheets {

namespace {

QMessageBox::Icon iconOf(Alert::Style style)
{
    switch (style) {
    case Alert::Style::informational:
        return QMessageBox::Information;
    case Alert::Style::warning:
        return QMessageBox::Warning;
    case Alert::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

QWidget* topLevel(QWidget* window)
{
    return window ? window->window() : nullptr;
}

} // namespace

QMessageBox* showAlert(QWidget* window, const Alert& alert, std::function<void(int button)> completion)
{
    auto* box = new QMessageBox(topLevel(window));
    box->setIcon(iconOf(alert.style));
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    QList<QAbstractButton*> buttons;
    const int cancelIndex = alert.cancelButton.value_or(titles.size() > 1 ? int(titles.size()) - 1 : 0);
    const int defaultIndex = std::clamp(alert.defaultButton.value_or(0), 0, int(titles.size()) - 1);
    for (int index = 0; index < titles.size(); ++index) {
        const auto role = index == 0
                              ? QMessageBox::AcceptRole
                              : (index == cancelIndex ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        buttons.append(box->addButton(titles.at(index), role));
    }
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultIndex)));
    if (cancelIndex >= 0 && cancelIndex < buttons.size())
        box->setEscapeButton(buttons.at(cancelIndex));
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion = std::move(completion)] {
        const int chosen = int(buttons.indexOf(box->clickedButton()));
        if (completion)
            completion(chosen < 0 ? int(buttons.size()) - 1 : chosen);
    });
    box->open();
    return box;
}

QMessageBox* showApplicationAlert(Alert::Style style, const QString& message, const QString& informativeText,
                                  QStringList buttons, std::function<void(int button)> completion)
{
    Alert alert;
    alert.style = style;
    alert.messageText = message;
    alert.informativeText = informativeText;
    alert.buttons = std::move(buttons);
    return showAlert(nullptr, alert, std::move(completion));
}

QMessageBox* presentError(QWidget* window, const std::exception_ptr& error, std::function<void()> completion)
{
    if (!error || isCancellation(error))
        return nullptr;
    Alert alert;
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        alert.messageText = failure.description();
        alert.informativeText = failure.recoverySuggestion().value_or(QString());
    } catch (const std::exception& failure) {
        alert.messageText = errorDescription(failure);
    } catch (...) {
        alert.messageText = QStringLiteral("An unknown error occurred.");
    }
    return showAlert(window, alert, [completion = std::move(completion)](int) {
        if (completion)
            completion();
    });
}

void beginSheet(QWidget* window, QDialog* dialog, std::function<void(int result)> completion)
{
    if (auto* parent = topLevel(window))
        dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [completion = std::move(completion)](int result) {
        if (completion)
            completion(result);
    });
    dialog->open();
}

} // namespace Pallesk::Sheets
