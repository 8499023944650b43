#pragma once

#include "PaneViewController.h"
#include "SavedServer.h"
#include "ServerModules.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace Pallesk {

// Connects a saved server for panes, the one way the sidebar, the Go menu, restored tabs and open requests
// do it: each pane shows "connecting" with a Cancel that ends the attempt; a failure shows in each pane with
// a retry that starts over; a connection that arrives after Cancel is ended again. opened gets the
// connection on the main thread, unless receiver is gone first; the panes may have gone meanwhile.
namespace ServerPaneConnector {

void connect(const SavedServer& server, const QList<QPointer<PaneViewController>>& panes, bool interactive,
             QWidget* window, QObject* receiver, std::function<void(const ServerConnection&)> opened);

} // namespace ServerPaneConnector

} // namespace Pallesk
