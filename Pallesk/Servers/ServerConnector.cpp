#include "ServerConnector.h"

#include "AWSProfiles.h"
#include "CancellationToken.h"
#include "ConnectionQuestions.h"
#include "DialogServerQuestionPresenter.h"
#include "Error.h"
#include "HostKeys.h"
#include "KeychainPasswords.h"
#include "LocalFileSystemProvider.h"
#include "PasswordLogin.h"
#include "S3Error.h"
#include "S3FileSystemProvider.h"
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "SMBShareMounter.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"

namespace Pallesk {

std::optional<ServerKind> serverKind(const FileSystemProvider& provider)
{
    return ServerModules::kindOf(provider);
}

namespace ServerConnector {

namespace {

FileSystemProviderPtr connectSFTPWith(const Services& services, const SSHDestination& destination,
                                      const QPointer<QWidget>& window);
FileSystemProviderPtr connectS3With(const Services& services, const S3Destination& destination,
                                    const std::optional<QString>& displayName,
                                    const QPointer<QWidget>& window, bool interactive);

std::optional<QString> nameOrNone(const SavedServer& server)
{
    return server.name.isEmpty() ? std::nullopt : std::optional(server.name);
}

// The blocking part of connect, on the connection's thread. An FTP destination that changed on the way (a
// newly trusted certificate) comes back in updated, for the main thread to save.
ServerConnection connectOnThread(const Services& services, const SavedServer& server,
                                 const QPointer<QWidget>& window, bool interactive,
                                 std::optional<SavedServer>& updated)
{
    const auto& destination = server.destination;
    if (const auto* ssh = destination.as<SSHDestination>()) {
        auto provider = connectSFTPWith(services, *ssh, window);
        const QString home = provider->homePath();
        return {std::move(provider), home};
    }
    if (const auto* s3 = destination.as<S3Destination>()) {
        auto provider = connectS3With(services, *s3, nameOrNone(server), window, interactive);
        const QString home = provider->homePath();
        return {std::move(provider), home};
    }
    if (const auto* smb = destination.as<SMBDestination>()) {
        const QString path = SMBShareMounter::mount(*smb, services.questions, window);
        return {LocalFileSystemProvider::create(), path};
    }
    if (const auto* webDAV = destination.as<WebDAVDestination>()) {
        auto provider = PasswordLogin::connectWebDAV(*webDAV, std::nullopt, nameOrNone(server),
                                                     services.questions, window);
        const QString root = provider->rootPath();
        return {std::move(provider), root};
    }
    const auto& ftp = *destination.as<FTPDestination>();
    auto login = PasswordLogin::connectFTP(ftp, std::nullopt, nameOrNone(server), services.questions, window);
    if (!(login.destination == ftp)) {
        SavedServer changed = server;
        changed.destination = login.destination;
        updated = std::move(changed);
    }
    const QString home = login.provider->homePath();
    return {std::move(login.provider), home};
}

FileSystemProviderPtr connectSFTPWith(const Services& services, const SSHDestination& destination,
                                      const QPointer<QWidget>& window)
{
    std::optional<SSHPrompting> prompting;
    const QString program = SSHPrompting::ownExecutablePath();
    if (services.sshLoginPrompter && !program.isEmpty())
        prompting = SSHPrompting{
            program, services.sshLoginPrompter(destination.displayName(), destination.providerID(), window)};
    const SSHPrompting* prompts = prompting ? &*prompting : nullptr;
    try {
        return SFTPFileSystemProvider::connect(destination, prompts);
    } catch (const SFTPConnectionError& error) {
        if (error.kind() != SFTPConnectionError::Kind::unknownHostKey)
            throw;
    }
    const HostKeyCandidate candidate = HostKeys::scan(destination, prompts);
    const int answer = ConnectionQuestions::ask(
        services.questions,
        hostKeyQuestion(candidate.keyTypeName(), candidate.fingerprint(), destination.host), window);
    if (answer != 0)
        throw CancellationError();
    checkCancelled();
    candidate.trust();
    // Once more; a key still unknown now is an error, never a second question.
    return SFTPFileSystemProvider::connect(destination, prompts);
}

FileSystemProviderPtr connectS3Using(const Services& services, const S3Destination& destination,
                                     const std::optional<QString>& secret,
                                     const std::optional<QString>& displayName,
                                     const QPointer<QWidget>& window, bool interactive)
{
    try {
        return S3FileSystemProvider::connect(destination, secret, displayName, AWSProfiles::configFilePath(),
                                             AWSProfiles::credentialsFilePath());
    } catch (const S3Error& error) {
        const auto& signIn = services.signInWithAWSSSO;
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

FileSystemProviderPtr connectS3With(const Services& services, const S3Destination& destination,
                                    const std::optional<QString>& displayName,
                                    const QPointer<QWidget>& window, bool interactive)
{
    std::optional<QString> secret;
    if (destination.accessKeyID)
        secret = KeychainPasswords::readS3Secret(*destination.accessKeyID);
    return connectS3Using(services, destination, secret, displayName, window, interactive);
}

} // namespace

Services& services()
{
    static Services shared{std::make_shared<DialogServerQuestionPresenter>(), {}, {}};
    return shared;
}

ServerQuestion hostKeyQuestion(const QString& keyTypeName, const QString& fingerprint, const QString& host)
{
    ServerQuestion question;
    question.messageText = QStringLiteral("Do you trust “%1”?").arg(host);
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

FileSystemProviderPtr connectSFTP(const SSHDestination& destination, const QPointer<QWidget>& window)
{
    return connectSFTPWith(services(), destination, window);
}

FileSystemProviderPtr connectS3(const S3Destination& destination, const std::optional<QString>& displayName,
                                const QPointer<QWidget>& window, bool interactive)
{
    return connectS3With(services(), destination, displayName, window, interactive);
}

FileSystemProviderPtr connectS3WithSecret(const S3Destination& destination,
                                          const std::optional<QString>& secret,
                                          const std::optional<QString>& displayName,
                                          const QPointer<QWidget>& window)
{
    return connectS3Using(services(), destination, secret, displayName, window, true);
}

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done)
{
    const bool isShare = server.destination.kind() == ServerKind::smb;
    if (auto connected = isShare ? nullptr : ServerConnections::shared().provider(server.providerID())) {
        // The open connection, on the next turn of the event loop; cancelled before then, the caller gets a
        // cancellation, so it never ends a connection that others use.
        const CancellationToken token;
        const QString path = connected->homePath();
        Jobs::deliver(receiver, [token, connected, path, done = std::move(done)] {
            auto result =
                token.isCancelled()
                    ? JobResult<ServerConnection>::failure(std::make_exception_ptr(CancellationError()))
                    : JobResult<ServerConnection>::success(ServerConnection{connected, path});
            done(result);
        });
        return JobHandle(token);
    }
    // A kind is connected only when its server module is present in this build (SMB shares are mounted by
    // the program itself).
    if (!isShare && !ServerModules::hasKind(server.destination.kind())) {
        const QString name = server.displayName();
        return Jobs::run(
            receiver,
            [name]() -> ServerConnection {
                throw GenericError(
                    QStringLiteral(
                        "“%1” can’t be connected: this version has no server connections of its kind.")
                        .arg(name));
            },
            std::move(done));
    }
    const QPointer<QWidget> questionWindow(window);
    auto updated = std::make_shared<std::optional<SavedServer>>();
    auto handle = std::make_shared<JobHandle>();
    *handle = Jobs::runOnThread(
        receiver,
        [services = services(), server, questionWindow, interactive, updated] {
            return connectOnThread(services, server, questionWindow, interactive, *updated);
        },
        [done = std::move(done), updated, handle, isShare](JobResult<ServerConnection>& result) {
            if (result.hasValue()) {
                // A cancelled connection stores nothing, a newly pinned certificate key included.
                if (*updated && !handle->isCancelled())
                    SavedServerStore::shared().update(**updated);
                if (!isShare)
                    ServerConnections::shared().add(result.get().provider);
            }
            done(result);
        });
    return *handle;
}

} // namespace ServerConnector

} // namespace Pallesk
