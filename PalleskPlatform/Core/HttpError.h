#pragma once

#include "Error.h"

namespace Pallesk {

// A request that got no complete answer. The texts name the host only, never the address (query strings of
// presigned addresses are secrets), and are our own sentences; libcurl's words are details only.
class HttpError final : public Error {
public:
    enum class Kind {
        invalidAddress,   // not an http or https address
        connectionFailed, // the host is unknown or refused the connection
        timedOut,         // no connection in time, or nothing moved for the idle time-out
        secureConnectionFailed,
        answerTooLarge,
        transferFailed, // anything else
    };

    // retryable: the connection broke before any byte of the answer came, so the server may never have
    // seen the request and the same request may go again.
    HttpError(Kind kind, QString host, int curlCode = 0, bool retryable = false);

    // The same failure met while working on the item of that name (a file being read or written), which
    // the texts then name: "The connection to “host” was lost while working on “name”."
    [[nodiscard]] HttpError aboutItem(const QString& itemName) const;

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& host() const { return m_host; }
    // libcurl's result code, 0 when libcurl did not fail.
    [[nodiscard]] int curlCode() const { return m_curlCode; }
    // The item the failure is about; empty when none was named.
    [[nodiscard]] const QString& itemName() const { return m_itemName; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    // libcurl's code and its words, for Show Details only.
    [[nodiscard]] std::optional<QString> details() const override;
    [[nodiscard]] bool isRetryable() const override { return m_retryable; }

private:
    [[nodiscard]] QString descriptionAboutItem() const;

    Kind m_kind;
    QString m_host;
    QString m_itemName;
    int m_curlCode;
    bool m_retryable;
};

} // namespace Pallesk
