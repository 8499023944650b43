/*
 * Turns the text ssh wrote before it ended into a typed error, and that error into sentences for
 * the user. classify searches the text for known phrases and falls back to the last visible line.
 * description then says what happened, and recoverySuggestion says what to do or carries the
 * reason found.
 */
#include "SFTPConnectionError.h"

#include "PlatformWords.h"
#include "SSHDestination.h"
#include "SSHLines.h"
#include "TextTrimming.h"

namespace Pallesk {

SFTPConnectionError::SFTPConnectionError(Kind kind, QString host, QString reason)
    : m_kind(kind), m_host(std::move(host)), m_reason(std::move(reason))
{}

SFTPConnectionError SFTPConnectionError::classify(const QString& errorOutput,
                                                  const SSHDestination& destination)
{
    const QString& host = destination.host;
    // This must be tested first: for a changed key ssh also prints “Host key verification failed”,
    // which the next rule would report as an unknown key.
    if (errorOutput.contains(QStringLiteral("REMOTE HOST IDENTIFICATION HAS CHANGED")))
        return {Kind::hostKeyChanged, host};
    if (errorOutput.contains(QStringLiteral("host key is known")) ||
        errorOutput.contains(QStringLiteral("Host key verification failed")))
        return {Kind::unknownHostKey, host};
    if (errorOutput.contains(QStringLiteral("Permission denied")) ||
        errorOutput.contains(QStringLiteral("Too many authentication failures")))
        return {Kind::authenticationFailed, host};
    if (errorOutput.contains(QStringLiteral("Could not resolve hostname")))
        return {Kind::hostNotFound, host};
    if (errorOutput.contains(QStringLiteral("subsystem request failed")))
        return {Kind::connectionFailed, host, QStringLiteral("The server doesn’t offer SFTP.")};
    const QStringList lines = splitLines(errorOutput);
    // Searched from the end, past blank lines: “ssh: connect to host box port 22: Connection
    // refused” followed by an empty line gives the reason “connect to host box port 22: Connection
    // refused”.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!trimmingWhitespaces(*line).isEmpty())
            return {Kind::connectionFailed, host, QString(*line).remove(QStringLiteral("ssh: "))};
    }
    return SFTPConnectionError(Kind::connectionClosed);
}

// Works on a copy and leaves this error as it is. The name shows up only in the text for
// connectionLost.
SFTPConnectionError SFTPConnectionError::aboutItem(const QString& itemName) const
{
    auto error = *this;
    error.m_itemName = itemName;
    return error;
}

QString SFTPConnectionError::description() const
{
    // The switch has no default, so a compiler can warn when a new kind has no sentence. In
    // recoverySuggestion a new kind would silently get no suggestion.
    switch (m_kind) {
    case Kind::unknownHostKey:
        return QStringLiteral("Pallesk can’t verify the identity of “%1” yet.").arg(m_host);
    case Kind::hostKeyChanged:
        return QStringLiteral("The identity of “%1” has changed. Pallesk refused to connect.").arg(m_host);
    case Kind::authenticationFailed:
        return QStringLiteral("Couldn’t log in to “%1”.").arg(m_host);
    case Kind::hostNotFound:
        return QStringLiteral("The server “%1” couldn’t be found.").arg(m_host);
    case Kind::connectionFailed:
        return QStringLiteral("Couldn’t connect to “%1”.").arg(m_host);
    case Kind::connectionClosed:
        return QStringLiteral("The connection to the server was closed.");
    case Kind::connectionLost:
        if (m_itemName.isEmpty())
            return QStringLiteral("The connection to “%1” was lost.").arg(m_host);
        // Both values go in with one arg call, so an item named “50%1.txt” keeps its “%1”; chained
        // calls could replace it.
        return QStringLiteral("The connection to “%1” was lost while working on “%2”.")
            .arg(m_host, m_itemName);
    }
    return {};
}

std::optional<QString> SFTPConnectionError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::hostKeyChanged:
        return QStringLiteral(
                   "This can mean someone is intercepting the connection, or that the server was "
                   "reinstalled. If you expected the change, remove the old key with “ssh-keygen -R %1” "
                   "and connect again.")
            .arg(m_host);
    case Kind::authenticationFailed:
        return QStringLiteral(
                   "Check the user name, password or key for this server. Pallesk uses your SSH keys and "
                   "agent like ssh in %1, and asks for a password or passphrase when the server needs one.")
            .arg(PlatformWords::terminal());
    case Kind::connectionFailed:
        // The reason appears here and not in description, which names just the host.
        return m_reason;
    case Kind::connectionLost:
        return QStringLiteral("Check that the server can be reached, then connect to it again.");
    default:
        return std::nullopt;
    }
}

} // namespace Pallesk
