/*
 * Connects saved S3 servers and maps between their destinations, addresses and provider paths.
 * connect picks the secret, typed or from the keyring, and hands it to connectS3, which may run
 * the installed single sign-on and try once more. Secrets are filed by access key ID rather than
 * by server, so servers with the same key share one; connect, readSecret and secretsToForget all
 * rely on that.
 */
#include "S3ServerKind.h"

#include "AWSProfiles.h"
#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "KeychainPasswords.h"
#include "ProviderPath.h"
#include "S3Error.h"
#include "S3FileSystemProvider.h"
#include "S3PaneCommands.h"
#include "S3ServerForm.h"
#include "SavedServerKinds.h"
#include "SystemColors.h"

#include <QCoreApplication>

namespace Pallesk {

S3ServerKind::SignIn& S3ServerKind::signIn()
{
    // One function shared by the whole process and returned by reference, so installSignIn can
    // assign it; it is empty until then.
    static SignIn signIn;
    return signIn;
}

void S3ServerKind::registerCommands() const
{
    S3PaneCommands::registerCommands();
}

void S3ServerKind::installSignIn(AWSSignInServices services)
{
    // services is copied into the function and used for each later sign-in. The window is held by
    // a QPointer, which becomes null if the window is destroyed meanwhile.
    signIn() = [services](const QPointer<QWidget>& window, const AWSSSOSettings& settings) {
        return ConnectionQuestions::waitForFlow(
            [window, settings, services](std::function<void(JobResult<bool>&)> done) {
                return signInWithAWSSSO(window.data(), settings, QCoreApplication::instance(),
                                        std::move(done), services);
            });
    };
}

std::optional<ServerDestination> S3ServerKind::decode(const QJsonObject& payload) const
{
    return ServerDestination(S3Destination::fromJson(payload));
}

std::optional<int> S3ServerKind::matchScore(const ServerDestination& destination, const QUrl& url) const
{
    const auto* s3 = destination.as<S3Destination>();
    if (!s3 || url.scheme().toLower() != u"s3")
        return std::nullopt;
    if (!s3->bucket)
        return 0;
    return s3->bucket->toLower() == url.host(QUrl::FullyDecoded).toLower() ? std::optional<int>(1)
                                                                           : std::nullopt;
}

QString S3ServerKind::providerPath(const QUrl& url, const QString&) const
{
    return ProviderPath::normalize(u'/' + url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded));
}

KindConnection S3ServerKind::connect(const ServerDestination& destination,
                                     const ConnectionAttempt& attempt) const
{
    const auto& s3 = *destination.as<S3Destination>();
    std::optional<QString> secret = attempt.typedSecret;
    // A profile destination has no key ID, so no secret is looked up for it.
    if (!secret && s3.accessKeyID)
        secret = readSecret(*s3.accessKeyID);
    auto provider = connectS3(s3, secret, attempt.displayName, attempt.window, attempt.interactive);
    if (attempt.typedSecret && s3.accessKeyID && attempt.storesTypedSecret) {
        // The typed secret is stored only after the connection succeeded and the attempt wasn't
        // cancelled, so a mistyped one can't replace a working one.
        checkCancelled();
        saveSecret(*attempt.typedSecret, *s3.accessKeyID);
    }
    // Read before provider is moved into the result.
    const QString home = provider->homePath();
    return {{std::move(provider), home}, destination};
}

FileSystemProviderPtr S3ServerKind::connectS3(const S3Destination& destination,
                                              const std::optional<QString>& secret,
                                              const std::optional<QString>& displayName,
                                              const QPointer<QWidget>& window, bool interactive)
{
    try {
        return S3FileSystemProvider::connect(destination, secret, displayName, AWSProfiles::configFilePath(),
                                             AWSProfiles::credentialsFilePath());
    } catch (const S3Error& error) {
        const SignIn signIn = S3ServerKind::signIn();
        // Other errors, attempts that may not ask and a sign-in that isn't installed pass the
        // original error on to the caller.
        if (error.kind() != S3Error::Kind::ssoSignInRequired || !interactive || !signIn ||
            !error.ssoSettings())
            throw;
        if (!signIn(window, *error.ssoSettings()))
            throw CancellationError();
    }
    // Once more after the sign-in; a second sign-in is never started.
    return S3FileSystemProvider::connect(destination, secret, displayName, AWSProfiles::configFilePath(),
                                         AWSProfiles::credentialsFilePath());
}

QList<std::pair<QString, QString>>
S3ServerKind::secretsToForget(const ServerDestination& removed,
                              const QList<ServerDestination>& remaining) const
{
    const auto* destination = removed.as<S3Destination>();
    if (!destination || destination->profileName || !destination->accessKeyID)
        return {};
    // The secret stays while another server uses the same key ID. remaining must not contain the
    // removed server, or nothing would ever be forgotten.
    for (const auto& saved : remaining) {
        const auto* s3 = saved.as<S3Destination>();
        if (s3 && s3->accessKeyID == destination->accessKeyID)
            return {};
    }
    // Both services are named, since a secret that readSecret hasn't yet moved is still under the
    // older one.
    return {{S3Destination::keyringService, *destination->accessKeyID},
            {S3Destination::olderKeyringService, *destination->accessKeyID}};
}

KindBadge S3ServerKind::badge() const
{
    return {QStringLiteral("S3"), SystemColors::orange, QStringLiteral("S3")};
}

std::optional<QString> S3ServerKind::webRelativePath(const QString& providerPath,
                                                     const std::optional<QString>&) const
{
    // "/photos/2024/a.jpg" gives "2024/a.jpg"; the bucket alone or "/" gives an empty path.
    QStringList parts = providerPath.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeFirst();
    return parts.join(u'/');
}

ServerForm* S3ServerKind::makeForm(QWidget* parent, const ServerFormServices& services) const
{
    return new S3ServerForm(services, parent);
}

void S3ServerKind::saveSecret(const QString& secret, const QString& accessKeyID)
{
    KeychainPasswords::save(secret, accessKeyID, S3Destination::keyringService,
                            QStringLiteral("Pallesk S3 key ") + accessKeyID);
}

std::optional<QString> S3ServerKind::readSecret(const QString& accessKeyID)
{
    if (auto secret = KeychainPasswords::read(accessKeyID, S3Destination::keyringService))
        return secret;
    auto older = KeychainPasswords::read(accessKeyID, S3Destination::olderKeyringService);
    if (!older)
        return std::nullopt;
    // Saved under the new service before the older entry is removed, so a save that throws doesn't
    // lose the secret.
    saveSecret(*older, accessKeyID);
    KeychainPasswords::remove(accessKeyID, S3Destination::olderKeyringService);
    return older;
}

SavedServerKindPtr makeS3ServerKind()
{
    return std::make_shared<S3ServerKind>();
}

} // namespace Pallesk
