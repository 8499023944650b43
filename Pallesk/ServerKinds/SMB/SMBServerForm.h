#pragma once

#include "SavedServerKind.h"
#include "ServerFormFields.h"

class QLabel;
class QLineEdit;

namespace Pallesk {

// The SMB fields: server (or an smb:// address), share and user; the desktop asks for the password.
class SMBServerForm final : public ServerForm {
    Q_OBJECT
public:
    SMBServerForm(const ServerFormServices& services, QWidget* parent);

    void fill(const ServerDestination& destination) override;
    [[nodiscard]] ServerDestination destination() const override;
    void focusFirstField() override;
    [[nodiscard]] bool hasSpeedLimitsAndWebAddress() const override { return false; }

private:
    QLineEdit* m_serverField = nullptr;
    QLineEdit* m_shareField = nullptr;
    QLineEdit* m_usernameField = nullptr;
    QLabel* m_hintLabel = nullptr;
};

} // namespace Pallesk
