/*
 * Runs connection attempts and item lookups as jobs and applies their results to panes that may
 * have closed in the meantime. Reconnecting, restoring tabs and opening an item all end in
 * connect, unless a live provider can be reused, and differ in the closure they pass as opened.
 * Panes, receiver and window are therefore held as QPointers and checked again when a result
 * arrives. An attempt and its Cancel share one flag, which decides what a late result may still
 * do.
 */
#include "ServerPaneConnector.h"

#include "Jobs.h"
#include "PaneController.h"
#include "PaneProgressView.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "ServerConnector.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace Pallesk::ServerPaneConnector {

namespace {

// Skips panes that have closed and panes that have no overlay, so it can run after any outcome.
void hideOverlays(const QList<QPointer<PaneViewController>>& panes)
{
    for (const auto& pane : panes) {
        if (pane)
            if (auto* overlay = pane->progressView())
                overlay->hide();
    }
}

struct RestoreTarget {
    QPointer<PaneViewController> pane;
    QString path;
};

// Each tab shows its saved folder, or the server's home where that is no folder any more.
void openRestoredTabs(const FileSystemProviderPtr& provider, const QList<RestoreTarget>& targets,
                      QObject* receiver)
{
    for (const auto& target : targets) {
        if (!target.pane)
            continue;
        const QString path = target.path;
        const QPointer<PaneViewController> pane = target.pane;
        // The lookup runs in the job with copies of the provider and path; the pane is touched
        // only in the result callback.
        Jobs::run(
            receiver, [provider, path] { return provider->item(path); },
            [provider, path, pane](JobResult<FileItem>& result) {
                if (!pane)
                    return;
                // A failed lookup counts as "no folder", so a deleted folder and an unreadable one
                // both lead to the home path.
                const bool isFolder = result.hasValue() && result.get().isFolder();
                pane->openLocation(provider, isFolder ? path : provider->homePath());
            });
    }
}

// A folder is shown, a file selected in its folder; an item that cannot be looked up leaves the pane at the
// server's home.
void openServerItem(const QString& path, const FileSystemProviderPtr& provider,
                    const QPointer<PaneViewController>& target, QObject* receiver)
{
    Jobs::run(
        receiver, [provider, path] { return provider->item(path); },
        [provider, path, target](JobResult<FileItem>& result) {
            if (!target)
                return;
            if (!result.hasValue()) {
                target->openLocation(provider, provider->homePath());
                return;
            }
            if (result.get().isFolder()) {
                target->openLocation(provider, path);
                return;
            }
            // Set before the location opens, so that the reload this causes already knows what to
            // select.
            target->setPathsToSelectAfterReload(QSet<QString>{path});
            // For "/srv/a.txt" this opens "/srv"; a path without a parent opens the provider's
            // root.
            target->openLocation(provider, ProviderPath::parent(path).value_or(provider->rootPath()));
        });
}

} // namespace

void connect(const SavedServer& server, const QList<QPointer<PaneViewController>>& panes, bool interactive,
             QWidget* window, QObject* receiver, std::function<void(const ServerConnection&)> opened)
{
    const QPointer<QObject> self(receiver);
    const QPointer<QWidget> questionWindow(window);
    // Shared by the result callback and every pane's Cancel. Cancelling the job alone is not
    // enough, because the connection may already have succeeded with its result still on the way.
    auto cancelled = std::make_shared<bool>(false);
    const JobHandle connection = ServerConnector::connect(
        server, window, interactive, receiver,
        [self, questionWindow, server, panes, interactive, cancelled,
         opened](JobResult<ServerConnection>& result) {
            if (!self)
                return;
            if (result.hasValue()) {
                const auto connected = result.get();
                // The connection was made but nobody wants it any more. Disconnecting runs as a
                // job of its own, and its result is ignored.
                if (*cancelled) {
                    const auto provider = connected.provider;
                    Jobs::run(
                        self, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
                    return;
                }
                opened(connected);
                return;
            }
            // Comes before the cancel check so that the overlays go after a cancelled attempt as
            // well as a failed one.
            hideOverlays(panes);
            if (*cancelled || result.isCancelled())
                return;
            for (const auto& pane : panes) {
                if (!pane)
                    continue;
                // Every surviving pane gets the failure and its own retry. A retry from any of
                // them calls connect for the whole list again, with a fresh cancel flag.
                pane->showConnectionFailure(server.displayName(), result.error(),
                                            [self, questionWindow, server, panes, interactive, opened] {
                                                if (self)
                                                    connect(server, panes, interactive, questionWindow, self,
                                                            opened);
                                            });
            }
        });
    // The overlays come after the attempt has started because their Cancel needs its handle.
    for (const auto& pane : panes) {
        if (!pane)
            continue;
        // Cancel in one pane ends the attempt for all of them and clears every overlay, since they
        // wait for the same connection.
        pane->showConnecting(server.displayName(), [cancelled, connection, panes] {
            *cancelled = true;
            connection.cancel();
            hideOverlays(panes);
        });
    }
}

bool reconnect(PaneViewController* pane, const FileSystemProviderPtr& ended, const QString& folder,
               const NavigationIntent& intent, QWidget* window, QObject* receiver)
{
    // The ended provider is matched to a saved server by its id alone; the provider itself is not
    // used again.
    const auto server = SavedServerStore::shared().serverForProviderID(ended->id());
    if (!server)
        return false;
    // Connecting already (a second Refresh): that connection goes on.
    if (pane->connectingServerName())
        return true;
    const QPointer<PaneViewController> target(pane);
    connect(*server, {target}, true, window, receiver,
            [target, folder, intent](const ServerConnection& connected) {
                if (!target)
                    return;
                // The navigation hides the connecting overlay as it starts.
                if (intent.kind() == NavigationIntent::Kind::open) {
                    // An open intent names the provider it goes to, so it is rebuilt around the
                    // new connection instead of carrying the ended one.
                    target->navigate(folder, NavigationIntent::open(connected.provider));
                } else {
                    // Other intents name no new provider here, so the pane must adopt the
                    // connected one before it navigates.
                    target->controller().adoptReconnectedProvider(connected.provider);
                    target->navigate(folder, intent);
                }
            });
    return true;
}

void restoreTabs(const QList<PaneViewController*>& panes, const QList<PaneLocation>& locations,
                 const QList<FileSystemProviderPtr>& connectedProviders, QWidget* window, QObject* receiver)
{
    // QHash has no defined order, so this list keeps the servers in the order of their first tab.
    QList<QUuid> order;
    QHash<QUuid, QList<RestoreTarget>> groups;
    // Surplus entries in the longer list are ignored: 3 panes and 2 locations restore at most the
    // first 2.
    const auto pairs = std::min(panes.size(), locations.size());
    for (qsizetype index = 0; index < pairs; ++index) {
        const auto& location = locations.at(index);
        if (!location.savedServerID || !SavedServerStore::shared().server(*location.savedServerID))
            continue;
        if (!groups.contains(*location.savedServerID))
            order.append(*location.savedServerID);
        // Tabs on servers A, B, A give the order A, B, with two targets under A and one under B,
        // and so two connections at most.
        groups[*location.savedServerID].append(RestoreTarget{panes.at(index), location.path});
    }
    for (const auto& id : order) {
        // An id enters the order only after its server was found above, which is why the result is
        // dereferenced without another check.
        const auto server = SavedServerStore::shared().server(id);
        const auto targets = groups.value(id);
        const auto found = std::find_if(
            connectedProviders.begin(), connectedProviders.end(),
            [&](const FileSystemProviderPtr& provider) { return provider->id() == server->providerID(); });
        if (found != connectedProviders.end()) {
            openRestoredTabs(*found, targets, receiver);
            continue;
        }
        QList<QPointer<PaneViewController>> waiting;
        for (const auto& target : targets)
            waiting.append(target.pane);
        const QPointer<QObject> self(receiver);
        // One attempt covers all the tabs of this server: they show connecting together, and each
        // then looks up its own folder.
        connect(*server, waiting, false, window, receiver,
                [self, targets](const ServerConnection& connected) {
                    if (self)
                        openRestoredTabs(connected.provider, targets, self);
                });
    }
}

void openItem(PaneViewController* pane, const SavedServer& server, const QUrl& url,
              const FileSystemProviderPtr& connected, QWidget* window, QObject* receiver)
{
    const QPointer<QObject> self(receiver);
    const QPointer<PaneViewController> target(pane);
    // Used for both a live and a new connection, so the address is turned into a path only once a
    // provider can supply its home path.
    auto provided = [self, target, url](const FileSystemProviderPtr& provider) {
        if (!self || !target)
            return;
        openServerItem(SavedServerStore::providerPath(url, provider->homePath()), provider, target, self);
    };
    if (connected) {
        // Shown on the live connection, on the next turn of the event loop unless cancelled first.
        auto cancelled = std::make_shared<bool>(false);
        // The closure checks the flag when it runs, not when it is queued, so a Cancel pressed in
        // between still counts.
        Jobs::deliver(receiver, [provided, connected, cancelled] {
            if (!*cancelled)
                provided(connected);
        });
        pane->showConnecting(server.displayName(), [cancelled] { *cancelled = true; });
        return;
    }
    connect(server, {target}, true, window, receiver,
            [provided](const ServerConnection& connection) { provided(connection.provider); });
}

} // namespace Pallesk::ServerPaneConnector
