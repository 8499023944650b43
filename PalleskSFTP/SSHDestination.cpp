/*
 * Turns one saved server into JSON and back, into the names shown for it, and into the argument
 * lists for ssh. The lists are built in layers: fixed options first, then those of
 * destinationOptions(), then "--", the host and what to run there. The program's known-hosts file
 * reaches ssh through one shared option, which the host key probe leaves out. Nothing here starts
 * a process or keeps state between calls.
 */
#include "SSHDestination.h"

#include "SSHLines.h"

#include <QDir>
#include <QJsonValue>
#include <QStandardPaths>

namespace Pallesk {

namespace {

// Setting this option replaces ssh's own list of global files, so the two system files are named
// again. Each path is quoted because ssh splits the value at spaces, which a data folder's path
// may contain.
QString globalKnownHostsOption()
{
    return QStringLiteral(
               "GlobalKnownHostsFile=\"/etc/ssh/ssh_known_hosts\" \"/etc/ssh/ssh_known_hosts2\" \"%1\"")
        .arg(SSHDestination::knownHostsPath());
}

} // namespace

QJsonObject SSHDestination::toJson() const
{
    QJsonObject object{{QStringLiteral("host"), host}};
    if (username)
        object.insert(QStringLiteral("username"), *username);
    if (port)
        object.insert(QStringLiteral("port"), *port);
    if (identityFile)
        object.insert(QStringLiteral("identityFile"), *identityFile);
    return object;
}

// A member of the wrong type is treated as unset; only the host is required.
std::optional<SSHDestination> SSHDestination::fromJson(const QJsonObject& object)
{
    const auto host = object.value(QStringLiteral("host"));
    if (!host.isString())
        return std::nullopt;
    SSHDestination destination{host.toString(), {}, {}, {}};
    if (const auto value = object.value(QStringLiteral("username")); value.isString())
        destination.username = value.toString();
    if (const auto value = object.value(QStringLiteral("port")); value.isDouble())
        destination.port = value.toInt();
    if (const auto value = object.value(QStringLiteral("identityFile")); value.isString())
        destination.identityFile = value.toString();
    return destination;
}

QString SSHDestination::displayName() const
{
    QString name;
    if (username)
        name = *username + u'@';
    name += host;
    if (port)
        name += u':' + QString::number(*port);
    return name;
}

// The identity file is not part of it: two destinations that differ only in that share one id.
QString SSHDestination::providerID() const
{
    return QStringLiteral("sftp://") + displayName();
}

QStringList SSHDestination::destinationOptions() const
{
    QStringList options;
    if (port)
        options << QStringLiteral("-p") << QString::number(*port);
    if (username && !username->isEmpty())
        options << QStringLiteral("-l") << *username;
    if (identityFile && !identityFile->isEmpty())
        options << QStringLiteral("-i") << expandTilde(*identityFile);
    return options;
}

// Strict checking makes ssh refuse a host whose key is not yet known, so the key must be recorded
// before this connection. In batch mode ssh fails where it would otherwise ask.
QStringList SSHDestination::sshArguments(bool canPrompt) const
{
    QStringList arguments{
        QStringLiteral("-x"),
        QStringLiteral("-a"),
        QStringLiteral("-T"),
        QStringLiteral("-o"),
        canPrompt ? QStringLiteral("BatchMode=no") : QStringLiteral("BatchMode=yes"),
        QStringLiteral("-o"),
        QStringLiteral("StrictHostKeyChecking=yes"),
        QStringLiteral("-o"),
        QStringLiteral("LogLevel=ERROR"),
        QStringLiteral("-o"),
        QStringLiteral("ConnectTimeout=15"),
        QStringLiteral("-o"),
        QStringLiteral("ServerAliveInterval=30"),
        QStringLiteral("-o"),
        globalKnownHostsOption(),
    };
    return arguments + destinationOptions();
}

QStringList SSHDestination::sftpArguments(bool canPrompt) const
{
    // With -s the word after the host names a subsystem, not a command. The "--" keeps a host that
    // begins with "-" from being read as an option.
    return sshArguments(canPrompt) +
           QStringList{QStringLiteral("-s"), QStringLiteral("--"), host, QStringLiteral("sftp")};
}

QStringList SSHDestination::hostKeyProbeArguments(const QString& probeKnownHostsPath) const
{
    // The empty global file and the separate user file make the server's key count as new, so
    // accept-new records it. Unhashed names and no address check keep the entry readable. With
    // "none" as the only login method, ssh normally ends with an error once the key is recorded.
    QStringList arguments{
        QStringLiteral("-x"),
        QStringLiteral("-a"),
        QStringLiteral("-T"),
        QStringLiteral("-o"),
        QStringLiteral("BatchMode=yes"),
        QStringLiteral("-o"),
        QStringLiteral("StrictHostKeyChecking=accept-new"),
        QStringLiteral("-o"),
        QStringLiteral("UserKnownHostsFile=\"%1\"").arg(probeKnownHostsPath),
        QStringLiteral("-o"),
        QStringLiteral("GlobalKnownHostsFile=/dev/null"),
        QStringLiteral("-o"),
        QStringLiteral("HashKnownHosts=no"),
        QStringLiteral("-o"),
        QStringLiteral("CheckHostIP=no"),
        QStringLiteral("-o"),
        QStringLiteral("UpdateHostKeys=no"),
        QStringLiteral("-o"),
        QStringLiteral("PreferredAuthentications=none"),
        QStringLiteral("-o"),
        QStringLiteral("LogLevel=ERROR"),
        QStringLiteral("-o"),
        QStringLiteral("ConnectTimeout=15"),
    };
    return arguments + destinationOptions() + QStringList{QStringLiteral("--"), host, QStringLiteral("true")};
}

QStringList SSHDestination::terminalArguments(const QString& remoteCommand) const
{
    // A command is given, so ssh would allocate no terminal without -t.
    return QStringList{QStringLiteral("-t"), QStringLiteral("-o"), globalKnownHostsOption()} +
           destinationOptions() + QStringList{QStringLiteral("--"), host, remoteCommand};
}

QString SSHDestination::knownHostsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pallesk/known_hosts");
}

QString SSHDestination::sshExecutablePath()
{
    return QStringLiteral("/usr/bin/ssh");
}

} // namespace Pallesk
