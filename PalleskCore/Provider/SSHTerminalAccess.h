#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// A provider whose folders a terminal can reach over ssh (the SFTP provider, through its ssh destination).
// Open in Terminal finds it with dynamic_cast; a provider without it opens no terminal for its folders.
class SSHTerminalAccess {
public:
    virtual ~SSHTerminalAccess() = default;

    // The host of the ssh destination; absent when the provider has no destination.
    [[nodiscard]] virtual std::optional<QString> sshTerminalHost() const = 0;
    // The words after the ssh program that run remoteCommand on the server in a terminal: "-t", the
    // options, "--", the host and, last, the remote command.
    [[nodiscard]] virtual QStringList sshTerminalArguments(const QString& remoteCommand) const = 0;
};

} // namespace Pallesk
