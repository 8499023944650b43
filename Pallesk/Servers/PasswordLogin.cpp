#include "PasswordLogin.h"

#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "FTPError.h"
#include "FTPFileSystemProvider.h"
#include "PlatformWords.h"
#include "ServerPasswordStore.h"
#include "WebDAVError.h"
#include "WebDAVFileSystemProvider.h"

#include <QLocale>

namespace Pallesk::PasswordLogin {

namespace {

const QString trustAndConnect = QStringLiteral("Trust and Connect");
const QString cancel = QStringLiteral("Cancel");

QString sentenceStart(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// One password login: what to try, what to remember once it works, and whether a password was tried.
struct Attempt {
    std::optional<QString> password;
    std::optional<QString> remembered;
    bool tried = false;
};

Attempt firstAttempt(const std::optional<QString>& given, const QString& account,
                     const ServerPasswordStore& store)
{
    Attempt attempt;
    attempt.password = given ? given : KeychainPasswords::read(account, store.service);
    attempt.tried = attempt.password.has_value();
    return attempt;
}

// After a refusal: asks for the password; throws CancellationError when the user cancels.
void askAgain(Attempt& attempt, const QString& serverName, const QString& host,
              const ServerPasswordStore& store, const std::shared_ptr<ServerQuestionPresenter>& questions,
              const QPointer<QWidget>& window)
{
    const auto answer = ConnectionQuestions::askPassword(
        questions, ServerPasswordStore::passwordQuestion(serverName, host, store.kindName, attempt.tried),
        window);
    if (!answer)
        throw CancellationError();
    attempt.password = answer->password;
    attempt.remembered = answer->remember ? std::optional(answer->password) : std::nullopt;
    attempt.tried = true;
}

void storeRemembered(const Attempt& attempt, const QString& account, const QString& serverName,
                     const ServerPasswordStore& store)
{
    if (!attempt.remembered)
        return;
    checkCancelled();
    store.save(*attempt.remembered, account, serverName);
}

} // namespace

Refused::Refused(const Error& refusal)
    : m_description(refusal.description()), m_suggestion(refusal.recoverySuggestion())
{}

FileSystemProviderPtr connectWebDAV(const WebDAVDestination& destination,
                                    const std::optional<QString>& password,
                                    const std::optional<QString>& displayName,
                                    const std::shared_ptr<ServerQuestionPresenter>& questions,
                                    const QPointer<QWidget>& window)
{
    const ServerPasswordStore store = ServerPasswordStore::webDAV();
    const QString account = destination.keychainAccount();
    const QString serverName = destination.displayName();
    const QUrl address(destination.address);
    const QString host = address.host().isEmpty() ? destination.address : address.host(QUrl::FullyEncoded);
    Attempt attempt = firstAttempt(password, account, store);
    while (true) {
        try {
            auto provider = WebDAVFileSystemProvider::connect(destination, attempt.password, displayName);
            storeRemembered(attempt, account, serverName, store);
            return provider;
        } catch (const WebDAVError& error) {
            if (error.kind() != WebDAVError::Kind::authenticationFailed)
                throw;
            if (password || !destination.username)
                throw Refused(error);
        }
        askAgain(attempt, serverName, host, store, questions, window);
    }
}

FTPLogin connectFTP(const FTPDestination& destination, const std::optional<QString>& password,
                    const std::optional<QString>& displayName,
                    const std::shared_ptr<ServerQuestionPresenter>& questions,
                    const QPointer<QWidget>& window)
{
    const ServerPasswordStore store = ServerPasswordStore::ftp();
    const QString account = destination.keychainAccount();
    const QString serverName = destination.displayName();
    FTPDestination toUse = destination;
    Attempt attempt = firstAttempt(password, account, store);
    while (true) {
        try {
            auto provider = FTPFileSystemProvider::connect(toUse, attempt.password, displayName);
            storeRemembered(attempt, account, serverName, store);
            return FTPLogin{std::move(provider), toUse};
        } catch (const FTPError& error) {
            if (error.kind() == FTPError::Kind::untrustedCertificate) {
                const bool changed = error.hasChanged();
                const int answer = ConnectionQuestions::ask(
                    questions, certificateQuestion(error.certificate(), changed), window);
                if (!trustsCertificate(answer, changed))
                    throw CancellationError();
                toUse.trustedPublicKeySHA256 = error.certificate().publicKeySHA256;
                attempt = firstAttempt(password, account, store);
                continue;
            }
            if (error.kind() != FTPError::Kind::authenticationFailed)
                throw;
            if (password || !destination.username)
                throw Refused(error);
        }
        askAgain(attempt, serverName, destination.host, store, questions, window);
    }
}

ServerQuestion certificateQuestion(const FTPCertificate& certificate, bool changed)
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
    question.buttons = {cancel, trustAndConnect};
    question.defaultButton = 0;
    return question;
}

bool trustsCertificate(int answer, bool changed)
{
    return answer == (changed ? 1 : 0);
}

} // namespace Pallesk::PasswordLogin
