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
    const auto module = ServerModules::module(server.url.scheme());
    if (!module) {
        const QString name = server.displayName();
        return Jobs::run(
            receiver,
            [name]() -> ServerConnection {
                throw GenericError(
                    QStringLiteral("“%1” can’t be connected: this version has no server connections.")
                        .arg(name));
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
