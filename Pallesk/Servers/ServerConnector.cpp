#include "ServerConnector.h"

#include "Error.h"

namespace Pallesk {

std::optional<ServerKind> serverKind(const FileSystemProvider&)
{
    // The SFTP, S3, WebDAV and FTP providers arrive with their modules; no provider is a server's yet.
    return std::nullopt;
}

namespace ServerConnector {

JobHandle connect(const SavedServer& server, QWidget*, bool, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done)
{
    // Connecting each kind of server belongs to server connections, which have not landed: every saved
    // server fails to connect with a plain sentence (and none can be saved yet).
    const QString name = server.displayName();
    return Jobs::run(
        receiver,
        [name]() -> ServerConnection {
            throw GenericError(
                QStringLiteral("“%1” can’t be connected: this version has no server connections.").arg(name));
        },
        std::move(done));
}

} // namespace ServerConnector

} // namespace Pallesk
