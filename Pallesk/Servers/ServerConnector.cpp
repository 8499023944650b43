#include "ServerConnector.h"

#include "CancellationToken.h"
#include "Error.h"
#include "ServerConnections.h"

namespace Pallesk {

std::optional<ServerKind> serverKind(const FileSystemProvider& provider)
{
    return ServerModules::kindOf(provider);
}

namespace ServerConnector {

JobHandle connect(const SavedServer& server, QWidget*, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done)
{
    if (auto connected = ServerConnections::shared().provider(server.providerID)) {
        const QString path = connected->homePath();
        return Jobs::run(
            receiver,
            [connected, path] {
                checkCancelled();
                return ServerConnection{connected, path};
            },
            std::move(done));
    }
    const auto module = ServerModules::module(server.url.scheme());
    if (!module) {
        const QString name = server.displayName();
        return Jobs::run(
            receiver,
            [name]() -> ServerConnection {
                throw GenericError(
                    QStringLiteral("“%1” can’t be connected: this version has no server connections.").arg(name));
            },
            std::move(done));
    }
    const QUrl address = server.url;
    return Jobs::run(
        receiver, [connect = module->connect, address, interactive] { return connect(address, interactive); },
        [done = std::move(done)](JobResult<ServerConnection>& result) {
            if (result.hasValue())
                ServerConnections::shared().add(result.get().provider);
            done(result);
        });
}

} // namespace ServerConnector

} // namespace Pallesk
