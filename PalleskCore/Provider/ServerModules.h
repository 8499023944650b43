#pragma once

#include "FileSystemProvider.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Pallesk {

// The kinds of saved-server destination, in the order of the stored form. No provider is ever of kind smb:
// mounted shares are browsed as this computer's folders.
enum class ServerKind { sftp, s3, smb, webdav, ftp };

// A connected server: its provider and the folder it starts in.
struct ServerConnection {
    FileSystemProviderPtr provider;
    QString path;
};

// What a server module adds for its URL scheme: the kind of server it connects to and how a saved server's
// web address becomes a connection.
struct ServerModule {
    // Lower case, as in "sftp"; addresses and providers match it without regard to case.
    QString scheme;
    ServerKind kind = ServerKind::sftp;
    // Connects to the address (user, host, port and start folder are the module's to read). Blocks: it runs
    // off the main thread under the job's cancellation token and throws an Error when it fails, a
    // CancellationError when the user cancelled. interactive: the user may be asked (passwords, host keys).
    std::function<ServerConnection(const QUrl& address, bool interactive)> connect;
    // Whether a provider is one this module made (a WebDAV provider's addresses are http or https, so the
    // scheme alone can't tell). Absent: the provider's address scheme decides.
    std::function<bool(const FileSystemProvider& provider)> ownsProvider;
};

// The server modules present in this build, registered by the application at launch (each module's
// register function, called from the generated list). Safe from any thread.
namespace ServerModules {

// Adds a module, replacing one added before for the same scheme.
void add(ServerModule module);
// Removes the module of a scheme.
void remove(const QString& scheme);
// The module of a scheme; none when no module registered it.
[[nodiscard]] std::optional<ServerModule> module(const QString& scheme);
// Whether a module of that kind is registered.
[[nodiscard]] bool hasKind(ServerKind kind);
// The kind of the module that owns the provider (its ownsProvider, else the scheme of the provider's
// address); none for every other provider (this computer, archives, Docker, tagged items).
[[nodiscard]] std::optional<ServerKind> kindOf(const FileSystemProvider& provider);

} // namespace ServerModules

} // namespace Pallesk
