#include "ServerPaneConnector.h"

#include "Jobs.h"
#include "PaneProgressView.h"
#include "ServerConnector.h"

namespace Pallesk::ServerPaneConnector {

namespace {

void hideOverlays(const QList<QPointer<PaneViewController>>& panes)
{
    for (const auto& pane : panes) {
        if (pane)
            if (auto* overlay = pane->progressView())
                overlay->hide();
    }
}

} // namespace

void connect(const SavedServer& server, const QList<QPointer<PaneViewController>>& panes, bool interactive,
             QWidget* window, QObject* receiver, std::function<void(const ServerConnection&)> opened)
{
    const QPointer<QObject> self(receiver);
    const QPointer<QWidget> questionWindow(window);
    auto cancelled = std::make_shared<bool>(false);
    const JobHandle connection = ServerConnector::connect(
        server, window, interactive, receiver,
        [self, questionWindow, server, panes, interactive, cancelled,
         opened](JobResult<ServerConnection>& result) {
            if (!self)
                return;
            if (result.hasValue()) {
                const auto connected = result.get();
                if (*cancelled) {
                    const auto provider = connected.provider;
                    Jobs::run(
                        self, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
                    return;
                }
                opened(connected);
                return;
            }
            hideOverlays(panes);
            if (*cancelled || result.isCancelled())
                return;
            for (const auto& pane : panes) {
                if (!pane)
                    continue;
                pane->showConnectionFailure(server.displayName(), result.error(),
                                            [self, questionWindow, server, panes, interactive, opened] {
                                                if (self)
                                                    connect(server, panes, interactive, questionWindow, self,
                                                            opened);
                                            });
            }
        });
    for (const auto& pane : panes) {
        if (!pane)
            continue;
        pane->showConnecting(server.displayName(), [cancelled, connection, panes] {
            *cancelled = true;
            connection.cancel();
            hideOverlays(panes);
        });
    }
}

} // namespace Pallesk::ServerPaneConnector
