#pragma once

#include "Error.h"

namespace Pallesk {

// A request that got no complete answer. The texts name the host only, never the address: query strings of
// presigned addresses are secrets.
class HttpError final : public Error {
public:
    enum class Kind {
        invalidAddress,   // not an http or https address
        connectionFailed, // the host is unknown or refused the connection
        timedOut,         // no connection in time, or nothing moved for the idle time-out
        secureConnectionFailed,
        answerTooLarge,
        transferFailed, // anything else, with libcurl's reason
    };

    HttpError(Kind kind, QString host, QString reason = {}, int curlCode = 0);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& host() const { return m_host; }
    // libcurl's result code, 0 when libcurl did not fail.
    [[nodiscard]] int curlCode() const { return m_curlCode; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_host;
    QString m_reason;
    int m_curlCode;
};

} // namespace Pallesk
