#pragma once

#include "AWSSSOSettings.h"
#include "AWSSignInDialog.h"
#include "S3Destination.h"
#include "SavedServerKind.h"

#include <functional>

namespace Pallesk {

// S3 and S3-compatible services: signed in with a profile of the AWS files, or an access key whose secret
// the keyring keeps under the access key ID (moved over from the older service); a profile that needs
// single sign-on opens the installed AWS sign-in.
class S3ServerKind final : public SavedServerKind {
public:
    // Signs in to AWS single sign-on: true once signed in, false when the user gave up; throws on failure.
    // Blocks on the connection's thread and ends with CancellationError when its job is cancelled.
    using SignIn = std::function<bool(const QPointer<QWidget>& window, const AWSSSOSettings& settings)>;
    // Absent until installed: the sign-in-required error reaches the caller.
    [[nodiscard]] static SignIn& signIn();
    // Installs the AWS sign-in sheet, reaching the browser and the token cache through services.
    static void installSignIn(AWSSignInServices services = {});

    [[nodiscard]] QString key() const override { return S3Destination::kindKey; }
    [[nodiscard]] int order() const override { return 1; }
    [[nodiscard]] QString displayName() const override { return QStringLiteral("S3"); }
    [[nodiscard]] QStringList urlSchemes() const override { return {QStringLiteral("s3")}; }
    [[nodiscard]] std::optional<ServerDestination> decode(const QJsonObject& payload) const override;
    [[nodiscard]] std::optional<int> matchScore(const ServerDestination& destination,
                                                const QUrl& address) const override;
    // "/", the bucket (the address's host) and the decoded path.
    [[nodiscard]] QString providerPath(const QUrl& address, const QString& homePath) const override;
    [[nodiscard]] KindConnection connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const override;
    [[nodiscard]] QList<std::pair<QString, QString>>
    secretsToForget(const ServerDestination& removed,
                    const QList<ServerDestination>& remaining) const override;
    void installLoginPrompts() const override { installSignIn(); }
    void registerCommands() const override;
    [[nodiscard]] KindBadge badge() const override;
    // The path without its bucket; the web folder plays no part.
    [[nodiscard]] std::optional<QString>
    webRelativePath(const QString& providerPath, const std::optional<QString>& webFolderPath) const override;
    [[nodiscard]] ServerForm* makeForm(QWidget* parent, const ServerFormServices& services) const override;

    // Connects with secret (none: the profile's or the destination's own keys), signing in once when a
    // profile needs it and the attempt may ask.
    [[nodiscard]] static FileSystemProviderPtr connectS3(const S3Destination& destination,
                                                         const std::optional<QString>& secret,
                                                         const std::optional<QString>& displayName,
                                                         const QPointer<QWidget>& window, bool interactive);

    // An S3 secret access key under S3Destination::keyringService, labelled "Pallesk S3 key " and the access
    // key ID. Blocks on the keyring.
    static void saveSecret(const QString& secret, const QString& accessKeyID);
    // The secret under S3Destination::keyringService, else the one under the older service, which is then
    // moved over. Blocks on the keyring.
    [[nodiscard]] static std::optional<QString> readSecret(const QString& accessKeyID);
};

} // namespace Pallesk
