#pragma once

#include "SavedServerKind.h"
#include "ServerPasswordStore.h"
#include "WebDAVDestination.h"

namespace Pallesk {

// WebDAV servers over http or https, logging in with the keyring's password or one the user types
// (PasswordLogin).
class WebDAVServerKind final : public SavedServerKind {
public:
    [[nodiscard]] QString key() const override { return WebDAVDestination::kindKey; }
    [[nodiscard]] int order() const override { return 3; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("WebDAV"); }
    [[nodiscard]] std::optional<ServerDestination> decode(const QJsonObject& payload) const override;
    [[nodiscard]] KindConnection connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const override;
    [[nodiscard]] QList<std::pair<QString, QString>>
    secretsToForget(const ServerDestination& removed,
                    const QList<ServerDestination>& remaining) const override;
    [[nodiscard]] KindBadge badge() const override;
    [[nodiscard]] ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const override;

    // The keyring items of WebDAV passwords.
    [[nodiscard]] static ServerPasswordStore passwordStore();
    // Logs in (PasswordLogin), blocking.
    [[nodiscard]] static FileSystemProviderPtr
    connectWebDAV(const WebDAVDestination& destination, const std::optional<QString>& password,
                  const std::optional<QString>& displayName,
                  const std::shared_ptr<ServerQuestionPresenter>& questions, const QPointer<QWidget>& window);
};

} // namespace Pallesk
