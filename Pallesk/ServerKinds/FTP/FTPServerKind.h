#pragma once

#include "FTPCertificate.h"
#include "FTPDestination.h"
#include "SavedServerKind.h"
#include "ServerPasswordStore.h"

namespace Pallesk {

// FTP servers, plain or over TLS: a certificate the system doesn't trust is shown and, once trusted, its key
// pinned in the destination (a changed one brings the critical question); passwords as PasswordLogin says.
class FTPServerKind final : public SavedServerKind {
public:
    [[nodiscard]] QString key() const override { return FTPDestination::kindKey; }
    [[nodiscard]] int order() const override { return 4; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("FTP"); }
    [[nodiscard]] QStringList urlSchemes() const override;
    [[nodiscard]] std::optional<ServerDestination> decode(const QJsonObject& payload) const override;
    [[nodiscard]] std::optional<int> matchScore(const ServerDestination& destination,
                                                const QUrl& address) const override;
    [[nodiscard]] KindConnection connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const override;
    [[nodiscard]] QList<std::pair<QString, QString>>
    secretsToForget(const ServerDestination& removed,
                    const QList<ServerDestination>& remaining) const override;
    [[nodiscard]] KindBadge badge() const override;
    [[nodiscard]] ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const override;

    // The keyring items of FTP passwords.
    [[nodiscard]] static ServerPasswordStore passwordStore();

    struct FTPLogin {
        FileSystemProviderPtr provider;
        // The destination that worked: with a newly trusted certificate's key when one was trusted on the
        // way.
        FTPDestination destination;
    };
    // Logs in (PasswordLogin, and the certificate questions), blocking.
    [[nodiscard]] static FTPLogin connectFTP(const FTPDestination& destination,
                                             const std::optional<QString>& password,
                                             const std::optional<QString>& displayName,
                                             const std::shared_ptr<ServerQuestionPresenter>& questions,
                                             const QPointer<QWidget>& window);

    // The certificate question: the plain one with "Trust and Connect" as default, or for a changed
    // certificate the critical one with "Cancel" as default.
    [[nodiscard]] static ServerQuestion certificateQuestion(const FTPCertificate& certificate, bool changed);
    // Whether the answer to certificateQuestion trusts the certificate.
    [[nodiscard]] static bool trustsCertificate(int answer, bool changed);
};

} // namespace Pallesk
