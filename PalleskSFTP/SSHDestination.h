#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// One SFTP server as the user saved it, and every argument list with which the program starts ssh for it.
struct SSHDestination {
    QString host;
    std::optional<QString> username;
    std::optional<int> port;
    std::optional<QString> identityFile;

    // The key saved servers of this kind are stored under.
    static inline const QString kindKey = QStringLiteral("sftp");
    // The keyring service under which answers to ssh's prompts are kept, one item per prompt text.
    static inline const QString keyringService = QStringLiteral("com.wexfold.Pallesk.ssh");

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when "host" is missing or not a string.
    [[nodiscard]] static std::optional<SSHDestination> fromJson(const QJsonObject& object);

    // "user@host:port", each part only when set (an empty user name still gives the "@").
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString providerID() const;

    // "-p port", "-l user", "-i identity" (a leading "~" expanded), each only when set and not empty.
    [[nodiscard]] QStringList destinationOptions() const;
    // The options of every non-interactive ssh; canPrompt turns batch mode off.
    [[nodiscard]] QStringList sshArguments(bool canPrompt) const;
    [[nodiscard]] QStringList sftpArguments(bool canPrompt) const;
    // The first-contact probe that records the server's key in probeKnownHostsPath and nowhere else.
    [[nodiscard]] QStringList hostKeyProbeArguments(const QString& probeKnownHostsPath) const;
    // An interactive ssh in a terminal that runs remoteCommand on the server.
    [[nodiscard]] QStringList terminalArguments(const QString& remoteCommand) const;

    // The program's own known-hosts file, honoured by every ssh it starts.
    [[nodiscard]] static QString knownHostsPath();
    [[nodiscard]] static QString sshExecutablePath();

    friend bool operator==(const SSHDestination&, const SSHDestination&) = default;
};

} // namespace Pallesk
