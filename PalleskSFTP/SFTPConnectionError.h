#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

struct SSHDestination;

// Why an ssh connection failed, read from what ssh wrote to its error output, or that an established one was
// lost (then named after the item being worked on: "The connection to “host” was lost while working on
// “big.bin”.").
class SFTPConnectionError : public Error {
public:
    enum class Kind {
        unknownHostKey,
        hostKeyChanged,
        authenticationFailed,
        hostNotFound,
        connectionFailed,
        connectionClosed,
        // ssh ended after the session was set up: the server or the network went away.
        connectionLost
    };

    SFTPConnectionError(Kind kind, QString host = {}, QString reason = {});

    [[nodiscard]] static SFTPConnectionError connectionFailed(const QString& host, const QString& reason)
    {
        return {Kind::connectionFailed, host, reason};
    }
    [[nodiscard]] static SFTPConnectionError connectionClosed()
    {
        return SFTPConnectionError(Kind::connectionClosed);
    }
    [[nodiscard]] static SFTPConnectionError connectionLost(const QString& host)
    {
        return {Kind::connectionLost, host};
    }
    // The same error about the item the failed operation was working on (named in the text).
    [[nodiscard]] SFTPConnectionError aboutItem(const QString& itemName) const;

    // The first matching rule wins: changed key, unknown key, refused login, unknown host, no SFTP
    // subsystem, ssh's last visible line, and silence as a closed connection.
    [[nodiscard]] static SFTPConnectionError classify(const QString& errorOutput,
                                                      const SSHDestination& destination);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] const QString& itemName() const { return m_itemName; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const SFTPConnectionError& a, const SFTPConnectionError& b)
    {
        return a.m_kind == b.m_kind && a.m_host == b.m_host && a.m_reason == b.m_reason &&
               a.m_itemName == b.m_itemName;
    }

private:
    Kind m_kind;
    QString m_host;
    QString m_reason;
    QString m_itemName;
};

} // namespace Pallesk
