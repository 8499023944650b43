/*
 * Logs in to WebDAV servers and ties their passwords to the keyring. connect() hands over to
 * connectWebDAV(), which tries a password and, when the server refuses it, may ask the user for
 * another and try again, until a login succeeds or an exception ends the loop. Both store a
 * password only after a successful login, through passwordStore().
 */
#include "WebDAVServerKind.h"

#include "CancellationToken.h"
#include "PasswordLogin.h"
#include "SavedServerKinds.h"
#include "SystemColors.h"
#include "WebDAVError.h"
#include "WebDAVFileSystemProvider.h"
#include "WebDAVServerForm.h"

namespace Pallesk {

std::optional<ServerDestination> WebDAVServerKind::decode(const QJsonObject& payload) const
{
    auto destination = WebDAVDestination::fromJson(payload);
    if (!destination)
        return std::nullopt;
    return ServerDestination(std::move(*destination));
}

KindConnection WebDAVServerKind::connect(const ServerDestination& destination,
                                         const ConnectionAttempt& attempt) const
{
    const auto& webDAV = *destination.as<WebDAVDestination>();
    auto provider =
        connectWebDAV(webDAV, attempt.typedSecret, attempt.displayName, attempt.questions, attempt.window);
    // Reached only after the login succeeded. The check keeps an attempt cancelled by now from
    // leaving its password in the keyring.
    if (attempt.typedSecret && attempt.storesTypedSecret) {
        checkCancelled();
        passwordStore().save(*attempt.typedSecret, webDAV.keychainAccount(), webDAV.displayName());
    }
    // Read first, because the return moves provider away.
    const QString root = provider->rootPath();
    return {{std::move(provider), root}, destination};
}

FileSystemProviderPtr
WebDAVServerKind::connectWebDAV(const WebDAVDestination& destination, const std::optional<QString>& password,
                                const std::optional<QString>& displayName,
                                const std::shared_ptr<ServerQuestionPresenter>& questions,
                                const QPointer<QWidget>& window)
{
    using namespace PasswordLogin;
    const ServerPasswordStore store = passwordStore();
    const QString account = destination.keychainAccount();
    const QString serverName = destination.displayName();
    const QUrl address(destination.address);
    // An address without a host is used whole in the question. Otherwise the host is in its ASCII
    // form, so an international name appears as "xn--" text.
    const QString host = address.host().isEmpty() ? destination.address : address.host(QUrl::FullyEncoded);
    Attempt attempt = firstAttempt(password, account, store);
    while (true) {
        try {
            auto provider = WebDAVFileSystemProvider::connect(destination, attempt.password, displayName);
            // Comes after connect(), which throws on a refusal, so a refused password is not
            // stored.
            storeRemembered(attempt, account, serverName, store);
            return provider;
        } catch (const WebDAVError& error) {
            // Only a refused login leads to another try; other WebDAV errors go to the caller
            // unchanged.
            if (error.kind() != WebDAVError::Kind::authenticationFailed)
                throw;
            // A password given by the caller is tried once, without a question after it. A
            // destination without a user name has no login to ask a password for.
            if (password || !destination.username)
                throw Refused(error);
        }
        askAgain(attempt, serverName, host, store, questions, window);
    }
}

QList<std::pair<QString, QString>>
WebDAVServerKind::secretsToForget(const ServerDestination& removed,
                                  const QList<ServerDestination>& remaining) const
{
    return PasswordLogin::secretsToForget<WebDAVDestination>(removed, remaining);
}

KindBadge WebDAVServerKind::badge() const
{
    return {QStringLiteral("DAV"), SystemColors::blue, QStringLiteral("WebDAV")};
}

ServerForm* WebDAVServerKind::makeForm(QWidget* parent, const ServerFormServices& services) const
{
    return new WebDAVServerForm(services, parent);
}

ServerPasswordStore WebDAVServerKind::passwordStore()
{
    return {WebDAVDestination::keyringService, QStringLiteral("WebDAV")};
}

SavedServerKindPtr makeWebDAVServerKind()
{
    return std::make_shared<WebDAVServerKind>();
}

} // namespace Pallesk
