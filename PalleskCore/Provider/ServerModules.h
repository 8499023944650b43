#pragma once

#include "FileSystemProvider.h"

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// A connected server: its provider and the folder it starts in.
struct ServerConnection {
    FileSystemProviderPtr provider;
    QString path;
};

// What a server module adds for its URL scheme: the kind of server its providers belong to and how to tell
// them from others. The kind is a key ("sftp", "s3", "webdav", "ftp", ...), the one saved servers of that
// kind are stored under; providers that are not saved servers register their own keys the same way.
struct ServerModule {
    // Lower case, as in "sftp"; addresses and providers match it without regard to case.
    QString scheme;
    QString kind;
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
[[nodiscard]] bool hasKind(const QString& kind);
// The kind of the module that owns the provider (its ownsProvider, else the scheme of the provider's
// address); none for every other provider (this computer, archives, Docker, tagged items).
[[nodiscard]] std::optional<QString> kindOf(const FileSystemProvider& provider);

} // namespace ServerModules

} // namespace Pallesk
