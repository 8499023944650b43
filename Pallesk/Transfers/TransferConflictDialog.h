#pragma once

#include "TransferAlertPresenter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace Pallesk {

// The name-clash question: the message, the question, "Apply to all", and the buttons Keep Both (the
// default), Replace, Skip and Stop. Escape and closing the window mean Stop. It ends with the chosen
// button's response (TransferAlertResponse).
class TransferConflictDialog : public QDialog {
    Q_OBJECT
public:
    explicit TransferConflictDialog(const TransferConflictQuestion& question, QWidget* parent = nullptr);

    [[nodiscard]] bool appliesToAll() const;
    // The button that ends the dialog with response.
    [[nodiscard]] QPushButton* button(int response) const;
    [[nodiscard]] QCheckBox* applyToAllBox() const { return m_applyToAll; }

    void reject() override;

private:
    QCheckBox* m_applyToAll = nullptr;
    QList<QPushButton*> m_buttons;
};

} // namespace Pallesk
