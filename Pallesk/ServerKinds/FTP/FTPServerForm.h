#pragma once

#include "SavedServerKind.h"
#include "ServerFormFields.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace Pallesk {

// The FTP fields: address, encryption, user and password (kept in the keyring when the server is added).
class FTPServerForm final : public ServerForm {
    Q_OBJECT
public:
    FTPServerForm(const ServerFormServices& services, QWidget* parent);

    void fill(const ServerDestination& destination) override;
    [[nodiscard]] ServerDestination destination() const override;
    [[nodiscard]] ServerFormSave saving(const ServerDestination& edited) const override;
    [[nodiscard]] std::optional<QString> typedSecret() const override;
    void focusFirstField() override;

private:
    void updateHint();

    QLineEdit* m_addressField = nullptr;
    QComboBox* m_securityPopUp = nullptr;
    QLineEdit* m_usernameField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QLabel* m_hintLabel = nullptr;
};

} // namespace Pallesk
