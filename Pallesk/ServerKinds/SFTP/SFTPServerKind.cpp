/*
 * Ties SFTP into the saved-server machinery: it restores stored servers, scores how well one fits
 * an address, and opens connections through ssh. connect() leaves the work to connectSFTP(), which
 * tries once and, when the host key is unknown, scans the key, asks the user, trusts the key and
 * tries once more. Login questions travel separately: installLoginPrompts() sets the shared
 * factory that connectSFTP() reads, so it has to run before a connection whose questions should
 * reach the login sheet.
 */
#include "SFTPServerKind.h"

#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "HostKeys.h"
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "SFTPServerForm.h"
#include "SSHLoginPrompter.h"
#include "SSHLoginPrompts.h"
#include "SSHPromptProgram.h"
#include "SavedServerKinds.h"
#include "SystemColors.h"

namespace Pallesk {

QStringList SFTPServerKind::urlSchemes() const
{
    return {QStringLiteral("sftp"), QStringLiteral("ssh")};
}

std::optional<ServerDestination> SFTPServerKind::decode(const QJsonObject& payload) const
{
    auto destination = SSHDestination::fromJson(payload);
    if (!destination)
        return std::nullopt;
    return ServerDestination(std::move(*destination));
}

std::optional<int> SFTPServerKind::matchScore(const ServerDestination& destination, const QUrl& url) const
{
    const auto* ssh = destination.as<SSHDestination>();
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (!ssh || (scheme != u"sftp" && scheme != u"ssh") || ssh->host.toLower() != host ||
        !portFits(url, ssh->port.value_or(22)))
        return std::nullopt;
    return userScore(ssh->username, url);
}

KindConnection SFTPServerKind::connect(const ServerDestination& destination,
                                       const ConnectionAttempt& attempt) const
{
    // The destination must hold an SSHDestination, as those made by decode() do.
    auto provider = connectSFTP(*destination.as<SSHDestination>(), attempt.questions, attempt.window);
    // Read before the return statement, whose braces run left to right and move provider away
    // first.
    const QString home = provider->homePath();
    return {{std::move(provider), home}, destination};
}

FileSystemProviderPtr SFTPServerKind::connectSFTP(const SSHDestination& destination,
                                                  const std::shared_ptr<ServerQuestionPresenter>& questions,
                                                  const QPointer<QWidget>& window)
{
    // Declared outside the try block because prompts points into it and is used again by the scan
    // and by the second connection.
    std::optional<SSHPrompting> prompting;
    const QString program = SSHPrompting::ownExecutablePath();
    const SSHLoginPrompts::Prompter prompter = SSHLoginPrompts::installed();
    // Both a prompter and the path of the running program are needed; if either is absent, prompts
    // stays null.
    if (prompter && !program.isEmpty())
        prompting =
            SSHPrompting{program, prompter(destination.displayName(), destination.providerID(), window)};
    const SSHPrompting* prompts = prompting ? &*prompting : nullptr;
    try {
        return SFTPFileSystemProvider::connect(destination, prompts);
    } catch (const SFTPConnectionError& error) {
        // Just an unknown host key goes on to the question below; other connection errors leave
        // unchanged.
        if (error.kind() != SFTPConnectionError::Kind::unknownHostKey)
            throw;
    }
    const HostKeyCandidate candidate = HostKeys::scan(destination, prompts);
    const int answer = ConnectionQuestions::ask(
        questions, hostKeyQuestion(candidate.keyTypeName(), candidate.fingerprint(), destination.host),
        window);
    // 0 is the index of "Trust and Connect" in hostKeyQuestion(); another answer ends the attempt
    // as a cancellation, with the key not trusted.
    if (answer != 0)
        throw CancellationError();
    // The attempt may have been cancelled while the question stood open, so this is checked before
    // the key is trusted.
    checkCancelled();
    candidate.trust();
    // Once more; a key still unknown now is an error, never a second question.
    return SFTPFileSystemProvider::connect(destination, prompts);
}

ServerQuestion SFTPServerKind::hostKeyQuestion(const QString& keyTypeName, const QString& fingerprint,
                                               const QString& host)
{
    ServerQuestion question;
    question.messageText = QStringLiteral("Do you trust “%1”?").arg(host);
    // Passing both values in one arg() call fills %1 and %2 in a single pass, so a percent sign
    // inside a value is not taken for a placeholder.
    question.informativeText =
        QStringLiteral(
            "Pallesk is connecting to this server for the first time. Its %1 key fingerprint "
            "is:\n\n%2\n\nIf you’re not sure this is right, check it with the server’s administrator "
            "before you connect.")
            .arg(keyTypeName, fingerprint);
    question.buttons = {QStringLiteral("Trust and Connect"), QStringLiteral("Cancel")};
    question.defaultButton = 0;
    return question;
}

std::optional<int> SFTPServerKind::runHelperProgram(int argc, char** argv) const
{
    return SSHPromptProgram::run(argc, argv);
}

void SFTPServerKind::installLoginPrompts() const
{
    SSHLoginPrompts::installed() = [](const QString& serverName, const QString& providerID,
                                      const QPointer<QWidget>& window) -> SSHAnswerFunction {
        // Shared with the returned function, which keeps the prompter alive for as long as a
        // question can still arrive.
        auto prompter = std::make_shared<const SSHLoginPrompter>(serverName, providerID, window);
        return [prompter](const SSHPrompt& prompt) { return prompter->answer(prompt); };
    };
}

KindBadge SFTPServerKind::badge() const
{
    return {QStringLiteral("SSH"), SystemColors::green, QStringLiteral("SFTP")};
}

ServerForm* SFTPServerKind::makeForm(QWidget* parent, const ServerFormServices& services) const
{
    return new SFTPServerForm(services, parent);
}

SavedServerKindPtr makeSFTPServerKind()
{
    return std::make_shared<SFTPServerKind>();
}

} // namespace Pallesk
