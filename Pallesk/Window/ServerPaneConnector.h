#pragma once

#include "FileSystemProvider.h"
#include "NavigationIntent.h"
#include "PaneLocation.h"
#include "PaneViewController.h"
#include "SavedServer.h"
#include "ServerModules.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace Pallesk {

// Connects saved servers into panes, the one way the sidebar, the Go menu, restored tabs, open requests and
// a pane whose connection ended do it. Every call's results come on the main thread, unless receiver is
// gone first; the panes may have gone meanwhile. window is where connecting asks its questions.
namespace ServerPaneConnector {

// The routine all the others use: each pane shows "connecting" with a Cancel that ends the attempt; a
// failure shows in each pane with a retry that starts over; a connection that arrives after Cancel is
// ended again. opened gets the connection.
void connect(const SavedServer& server, const QList<QPointer<PaneViewController>>& panes, bool interactive,
             QWidget* window, QObject* receiver, std::function<void(const ServerConnection&)> opened);

// A pane's navigation to a provider whose connection ended (Refresh included): connects its saved server
// again, asking what connecting asks, and goes on with the navigation on the new connection (the pane's own
// provider replaced by it: same id, folder, history and selection). A second Refresh while it connects is
// dropped. Answers false when no saved server connects that way (the navigation then fails with the
// connection's error).
bool reconnect(PaneViewController* pane, const FileSystemProviderPtr& ended, const QString& folder,
               const NavigationIntent& intent, QWidget* window, QObject* receiver);

// Restored tabs whose saved place is on a saved server (panes and their locations pair up by index): each
// server is connected once for all its tabs, without questions, or its connection in connectedProviders is
// reused; each tab then shows its saved folder, or the server's home where that is no folder any more.
void restoreTabs(const QList<PaneViewController*>& panes, const QList<PaneLocation>& locations,
                 const QList<FileSystemProviderPtr>& connectedProviders, QWidget* window, QObject* receiver);

// An open request's address on a saved server, in pane: a folder is shown, a file is selected in its
// folder, and an item that cannot be looked up leaves the pane at the server's home. A live connection
// (connected) is reused on the next turn of the event loop, unless the pane's Cancel came first; otherwise
// the server is connected, asking what connecting asks.
void openItem(PaneViewController* pane, const SavedServer& server, const QUrl& url,
              const FileSystemProviderPtr& connected, QWidget* window, QObject* receiver);

} // namespace ServerPaneConnector

} // namespace Pallesk
