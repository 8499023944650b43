#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

struct SSHDestination;

// Why an ssh connection failed, read from what ssh wrote to its error output.
class SFTPConnectionError : public Error {
public:
    enum class Kind {
        unknownHostKey,
        hostKeyChanged,
        authenticationFailed,
        hostNotFound,
        connectionFailed,
        connectionClosed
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

    // The first matching rule wins: changed key, unknown key, refused login, unknown host, no SFTP
    // subsystem, ssh's last visible line, and silence as a closed connection.
    [[nodiscard]] static SFTPConnectionError classify(const QString& errorOutput,
                                                      const SSHDestination& destination);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& host() const { return m_host; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const SFTPConnectionError& a, const SFTPConnectionError& b)
    {
        return a.m_kind == b.m_kind && a.m_host == b.m_host && a.m_reason == b.m_reason;
    }

private:
    Kind m_kind;
    QString m_host;
    QString m_reason;
};

} // namespace Pallesk
