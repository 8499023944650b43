#pragma once

#include "FileSystemProvider.h"
#include "JobResult.h"
#include "Jobs.h"
#include "SavedServer.h"
#include "ServerModules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace Pallesk {

// The kind of saved server a provider belongs to, decided by the server module of the provider's address
// scheme; none for this computer, Docker, archives and tagged items.
[[nodiscard]] std::optional<ServerKind> serverKind(const FileSystemProvider& provider);

// Connects saved servers through the module registered for the scheme of the server's web address. A server
// that is already connected, in any window, gives its connection again; otherwise the connection runs off
// the main thread. done gets the connection or the error (a cancellation when the user cancelled a prompt)
// on the main thread, unless receiver is gone first.
namespace ServerConnector {

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done);

} // namespace ServerConnector

} // namespace Pallesk
