#pragma once

#include "SSHDestination.h"
#include "SavedServerKind.h"
#include "ServerFormFields.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace Pallesk {

// The SFTP fields: server (with the hosts of ~/.ssh/config), user, port and key file, and under the server
// a preview of whom ssh will connect as, evaluated with `ssh -G` a moment after the last keystroke.
class SFTPServerForm final : public ServerForm {
    Q_OBJECT
public:
    SFTPServerForm(const ServerFormServices& services, QWidget* parent);

    void fill(const ServerDestination& destination) override;
    [[nodiscard]] ServerDestination destination() const override;
    void focusFirstField() override;

private:
    void chooseIdentityFile();
    void scheduleResolve();

    ServerFormServices m_services;
    QComboBox* m_serverField = nullptr;
    QLabel* m_resolvedLabel = nullptr;
    QLineEdit* m_usernameField = nullptr;
    QLineEdit* m_portField = nullptr;
    QLineEdit* m_identityFileField = nullptr;
    QTimer* m_resolveTimer = nullptr;
    quint64 m_resolveGeneration = 0;
};

} // namespace Pallesk
