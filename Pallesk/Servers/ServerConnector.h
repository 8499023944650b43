#pragma once

#include "FileSystemProvider.h"
#include "JobResult.h"
#include "Jobs.h"
#include "SavedServer.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace Pallesk {

// A connected server: its provider and the folder it starts in.
struct ServerConnection {
    FileSystemProviderPtr provider;
    QString path;
};

// The kinds of saved-server destination a provider can belong to.
enum class ServerKind { sftp, s3, webdav, ftp };

// The kind of saved server a provider belongs to, decided by the provider's type; none for this computer,
// Docker, archives and tagged items.
[[nodiscard]] std::optional<ServerKind> serverKind(const FileSystemProvider& provider);

// Connects saved servers. The connection runs off the main thread; done gets the connection or the error
// (a cancellation when the user cancelled a prompt) on the main thread, unless receiver is gone first.
namespace ServerConnector {

JobHandle connect(const SavedServer& server, QWidget* window, bool interactive, QObject* receiver,
                  std::function<void(JobResult<ServerConnection>&)> done);

} // namespace ServerConnector

} // namespace Pallesk
