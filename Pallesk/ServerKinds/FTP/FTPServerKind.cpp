/*
 * Connects to FTP servers and supplies what the rest of the program needs to know about them.
 * connect() runs connectFTP(), a loop that retries the login while the user answers questions
 * about the certificate or the password, and then stores a typed password if asked to. A trusted
 * certificate's key travels back in the returned destination, so the caller must keep that one,
 * not the one it passed in. certificateQuestion() and trustsCertificate() belong together through
 * the order of the buttons.
 */
#include "FTPServerKind.h"

#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "FTPError.h"
#include "FTPFileSystemProvider.h"
#include "FTPServerForm.h"
#include "PasswordLogin.h"
#include "PlatformWords.h"
#include "SavedServerKinds.h"
#include "SystemColors.h"

#include <QLocale>

namespace Pallesk {

namespace {

const QString trustAndConnect = QStringLiteral("Trust and Connect");
const QString cancel = QStringLiteral("Cancel");

// The empty check comes first because text[0] needs a character to be there.
QString sentenceStart(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// matchScore() tests for the same three schemes; a scheme added here has to be added there too.
QStringList FTPServerKind::urlSchemes() const
{
    return {QStringLiteral("ftp"), QStringLiteral("ftps"), QStringLiteral("ftpes")};
}

std::optional<ServerDestination> FTPServerKind::decode(const QJsonObject& payload) const
{
    auto destination = FTPDestination::fromJson(payload);
    if (!destination)
        return std::nullopt;
    return ServerDestination(std::move(*destination));
}

// No value means the address isn't on this server. Hosts are compared in lower case, so
// "NAS.local" matches a saved "nas.local". The null check on ftp stands first in the condition
// because the later parts read through it.
std::optional<int> FTPServerKind::matchScore(const ServerDestination& destination, const QUrl& url) const
{
    const auto* ftp = destination.as<FTPDestination>();
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (!ftp || (scheme != u"ftp" && scheme != u"ftps" && scheme != u"ftpes") ||
        ftp->host.toLower() != host || !portFits(url, ftp->effectivePort()))
        return std::nullopt;
    return userScore(ftp->username, url);
}

KindConnection FTPServerKind::connect(const ServerDestination& destination,
                                      const ConnectionAttempt& attempt) const
{
    // The destination must be an FTP one; the pointer isn't checked.
    auto login = connectFTP(*destination.as<FTPDestination>(), attempt.typedSecret, attempt.displayName,
                            attempt.questions, attempt.window);
    // Reached after a successful login, so a password the server refused is not stored from here.
    if (attempt.typedSecret && attempt.storesTypedSecret) {
        checkCancelled();
        passwordStore().save(*attempt.typedSecret, login.destination.keychainAccount(),
                             login.destination.displayName());
    }
    // Read before the provider is moved into the result, after which login.provider is empty.
    const QString home = login.provider->homePath();
    return {{std::move(login.provider), home}, login.destination};
}

// Leaves the loop by returning a login or by throwing. An untrusted certificate leads to a
// question and a new try, a refused password to askAgain() and a new try, and other errors pass
// through unchanged.
FTPServerKind::FTPLogin FTPServerKind::connectFTP(const FTPDestination& destination,
                                                  const std::optional<QString>& password,
                                                  const std::optional<QString>& displayName,
                                                  const std::shared_ptr<ServerQuestionPresenter>& questions,
                                                  const QPointer<QWidget>& window)
{
    using namespace PasswordLogin;
    const ServerPasswordStore store = passwordStore();
    const QString account = destination.keychainAccount();
    const QString serverName = destination.displayName();
    // A copy, so that a newly trusted key can be pinned for the next try and returned without
    // changing the caller's destination.
    FTPDestination toUse = destination;
    Attempt attempt = firstAttempt(password, account, store);
    while (true) {
        try {
            auto provider = FTPFileSystemProvider::connect(toUse, attempt.password, displayName);
            // Comes after connect() so that a password is handed over for storing once the server
            // has accepted it.
            storeRemembered(attempt, account, serverName, store);
            return FTPLogin{std::move(provider), toUse};
        } catch (const FTPError& error) {
            if (error.kind() == FTPError::Kind::untrustedCertificate) {
                const bool changed = error.hasChanged();
                const int answer = ConnectionQuestions::ask(
                    questions, certificateQuestion(error.certificate(), changed), window);
                if (!trustsCertificate(answer, changed))
                    throw CancellationError();
                // With the key pinned, the next connect() can accept this certificate. The login
                // then starts over from the given or stored password, and continue skips
                // askAgain(), since no password was refused.
                toUse.trustedPublicKeySHA256 = error.certificate().publicKeySHA256;
                attempt = firstAttempt(password, account, store);
                continue;
            }
            if (error.kind() != FTPError::Kind::authenticationFailed)
                throw;
            // No second question when the caller supplied the password or the login has no user
            // name; the refusal goes back to the caller as Refused.
            if (password || !destination.username)
                throw Refused(error);
        }
        // Reached just after a refused password that didn't come from the caller. It stands
        // outside the catch block, so the error is done with before the user is asked.
        askAgain(attempt, serverName, destination.host, store, questions, window);
    }
}

ServerQuestion FTPServerKind::certificateQuestion(const FTPCertificate& certificate, bool changed)
{
    QString details = QStringLiteral("It’s issued to “%1”.").arg(certificate.subject);
    if (certificate.expiresAt)
        details +=
            QStringLiteral(" It expires on %1.")
                .arg(QLocale().toString(certificate.expiresAt->toLocalTime().date(), QLocale::LongFormat));
    details += QStringLiteral(" Its SHA-256 fingerprint is:\n\n") + certificate.fingerprint;
    ServerQuestion question;
    if (!changed) {
        question.messageText = QStringLiteral("Do you trust the certificate of “%1”?").arg(certificate.host);
        // The arg() call applies to the first literal alone and details is joined on afterwards,
        // so a "%1" inside a certificate's subject stays plain text.
        question.informativeText =
            QStringLiteral(
                "%1 doesn’t trust it, which is common for NAS drives and servers that sign their own "
                "certificates. ")
                .arg(sentenceStart(PlatformWords::thisSystem())) +
            details +
            QStringLiteral(
                "\n\nIf you’re not sure this is right, check it with the server’s administrator before "
                "you connect.");
        question.buttons = {trustAndConnect, cancel};
        question.defaultButton = 0;
        return question;
    }
    question.isCritical = true;
    question.messageText = QStringLiteral("The certificate of “%1” has changed").arg(certificate.host);
    question.informativeText =
        QStringLiteral(
            "It’s not the certificate you trusted before. Someone may be pretending to be the server, so "
            "only trust the new one if you know why it changed. ") +
        details;
    // The buttons are reversed here, so default 0 means Cancel, while in the plain question above
    // it means Trust and Connect.
    question.buttons = {cancel, trustAndConnect};
    question.defaultButton = 0;
    return question;
}

// Follows the button order above: answer 0 trusts a new certificate but refuses a changed one,
// where trusting is 1. Any other number, such as -1, refuses.
bool FTPServerKind::trustsCertificate(int answer, bool changed)
{
    return answer == (changed ? 1 : 0);
}

QList<std::pair<QString, QString>>
FTPServerKind::secretsToForget(const ServerDestination& removed,
                               const QList<ServerDestination>& remaining) const
{
    return PasswordLogin::secretsToForget<FTPDestination>(removed, remaining);
}

KindBadge FTPServerKind::badge() const
{
    return {QStringLiteral("FTP"), SystemColors::purple, QStringLiteral("FTP")};
}

ServerForm* FTPServerKind::makeForm(QWidget* parent, const ServerFormServices& services) const
{
    return new FTPServerForm(services, parent);
}

// FTPServerForm::fill() looks under the same keyring service, so changing it in one place would
// hide saved passwords from the form.
ServerPasswordStore FTPServerKind::passwordStore()
{
    return {FTPDestination::keyringService, QStringLiteral("FTP")};
}

SavedServerKindPtr makeFTPServerKind()
{
    return std::make_shared<FTPServerKind>();
}

} // namespace Pallesk
