#include "ServerConnector.h"

#include "AdjustableStreams.h"
#include "CancellationToken.h"
#include "DialogServerQuestionPresenter.h"
#include "Error.h"
#include "SavedServerKinds.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"

namespace Pallesk {

std::optional<QString> serverKind(const FileSystemProvider& provider)
{
    return ServerModules::kindOf(provider);
}

namespace ServerConnector {

namespace {

std::optional<QString> nameOrNone(const SavedServer& server)
{
    return server.name.isEmpty() ? std::nullopt : std::optional(server.name);
}

// The blocking part of connect, on the connection's thread: the server's kind connects. A destination that
// changed on the way (a newly trusted certificate) comes back in updated, for the main thread to save.
KindConnection connectOnThread(const SavedServerKind& kind, const Services& services,
                               const SavedServer& server, const QPointer<QWidget>& window,
                               const Options& options, std::optional<SavedServer>& updated)
{
    const ConnectionAttempt attempt{window,
                                    options.interactive,
                                    options.typedSecret,
                                    options.storesTypedSecret,
                                    nameOrNone(server),
                                    services.questions};
    auto connected = kind.connect(server.destination, attempt);
    if (!(connected.destination == server.destination)) {
        SavedServer changed = server;
        changed.destination = connected.destination;
        updated = std::move(changed);
    }
    return connected;
}

// The server's count of files in flight reaches its connection each time the server is connected, the
// open connection of a saved server included, so an edited count holds from the next opening on.
void applySimultaneousTransfers(const FileSystemProviderPtr& provider, const SavedServer& server)
{
    if (auto* streams = dynamic_cast<AdjustableStreams*>(provider.get()))
        streams->setStreamLimit(size_t(server.effectiveSimultaneousTransfers()));
}

JobHandle fail(QObject* receiver, const QString& message,
               std::function<void(JobResult<KindConnection>&)> done)
{
    return Jobs::run(
        receiver, [message]() -> KindConnection { throw GenericError(message); }, std::move(done));
}

} // namespace

Services& services()
{
    static Services shared{std::make_shared<DialogServerQuestionPresenter>()};
    return shared;
}

void installLoginPrompts()
{
    for (const auto& kind : SavedServerKinds::all())
        kind->installLoginPrompts();
}

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done)
{
    Options options;
    options.interactive = interactive;
    return connect(server, window, options, receiver,
                   [done = std::move(done)](JobResult<KindConnection>& result) {
                       auto connection = result.hasValue()
                                             ? JobResult<ServerConnection>::success(result.get().connection)
                                             : JobResult<ServerConnection>::failure(result.error());
                       done(connection);
                   });
}

JobHandle connect(const SavedServer& server, QWidget* window, const Options& options, QObject* receiver,
                  std::function<void(JobResult<KindConnection>&)> done)
{
    const auto kind = SavedServerKinds::find(server.destination.kind());
    const bool isShared = !kind || kind->sharesConnections();
    const auto connected = isShared && options.reusesOpenConnection
                               ? ServerConnections::shared().provider(server.providerID())
                               : nullptr;
    if (connected) {
        applySimultaneousTransfers(connected, server);
        // The open connection, on the next turn of the event loop; cancelled before then, the caller gets a
        // cancellation, so it never ends a connection that others use.
        const CancellationToken token;
        const QString path = connected->homePath();
        Jobs::deliver(
            receiver, [token, connected, path, destination = server.destination, done = std::move(done)] {
                auto result =
                    token.isCancelled()
                        ? JobResult<KindConnection>::failure(std::make_exception_ptr(CancellationError()))
                        : JobResult<KindConnection>::success(
                              KindConnection{ServerConnection{connected, path}, destination});
                done(result);
            });
        return JobHandle(token);
    }
    // A kind is connected only when its server module is present in this build (SMB shares are mounted by
    // the program itself).
    if (!kind || (isShared && !ServerModules::hasKind(server.destination.kind())))
        return fail(
            receiver,
            QStringLiteral("“%1” can’t be connected: this version has no server connections of its kind.")
                .arg(server.displayName()),
            std::move(done));
    const QPointer<QWidget> questionWindow(window);
    auto updated = std::make_shared<std::optional<SavedServer>>();
    auto handle = std::make_shared<JobHandle>();
    *handle = Jobs::runOnThread(
        receiver,
        [kind, services = services(), server, questionWindow, options, updated] {
            return connectOnThread(*kind, services, server, questionWindow, options, *updated);
        },
        [done = std::move(done), updated, handle, isShared, server](JobResult<KindConnection>& result) {
            if (result.hasValue()) {
                applySimultaneousTransfers(result.get().connection.provider, server);
                // A cancelled connection stores nothing, a newly pinned certificate key included.
                if (*updated && !handle->isCancelled())
                    SavedServerStore::shared().update(**updated);
                if (isShared)
                    ServerConnections::shared().add(result.get().connection.provider);
            }
            done(result);
        });
    return *handle;
}

} // namespace ServerConnector

} // namespace Pallesk
