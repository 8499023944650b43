#pragma once

#include "ServerQuestionPresenter.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace Pallesk {

// The password prompt: the question's texts, a masked field of 260 pixels and "Remember in Keyring"
// (ticked), then "Connect" (default) and "Cancel". The field has the focus.
class PasswordPromptDialog final : public QDialog {
    Q_OBJECT
public:
    PasswordPromptDialog(const PasswordQuestion& question, QWidget* parent);

    [[nodiscard]] QLineEdit* passwordField() const { return m_field; }
    [[nodiscard]] QCheckBox* rememberBox() const { return m_remember; }
    [[nodiscard]] PasswordAnswer answer() const;

private:
    QLineEdit* m_field = nullptr;
    QCheckBox* m_remember = nullptr;
};

// Shows the questions of connecting as dialogs: window-modal on the window, application-modal without one.
class DialogServerQuestionPresenter final : public ServerQuestionPresenter {
public:
    std::function<void()> ask(const ServerQuestion& question, QWidget* window,
                              std::function<void(int button)> answer) override;
    std::function<void()> askPassword(const PasswordQuestion& question, QWidget* window,
                                      std::function<void(std::optional<PasswordAnswer>)> answer) override;
};

} // namespace Pallesk
