#pragma once

#include "Error.h"

#include <QString>

#include <optional>

namespace Pallesk {

// A request to the web service that did not succeed: the service refused it with its own message, no answer
// came, or the answer was not one the service gives. None has a recovery suggestion.
class ServiceApiError final : public Error {
public:
    enum class Kind { rejected, unreachable, unexpectedResponse };

    // The first error the service listed.
    [[nodiscard]] static ServiceApiError rejected(QString code, QString message,
                                                  std::optional<QString> field);
    // reason: the transport's own description (kept for the record, never shown or logged).
    [[nodiscard]] static ServiceApiError unreachable(QString reason);
    // statusCode 0: the answer was not HTTP.
    [[nodiscard]] static ServiceApiError unexpectedResponse(int statusCode);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& code() const { return m_code; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const std::optional<QString>& field() const { return m_field; }
    [[nodiscard]] const QString& reason() const { return m_reason; }
    [[nodiscard]] int statusCode() const { return m_statusCode; }

    [[nodiscard]] QString description() const override;

private:
    explicit ServiceApiError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_code;
    QString m_message;
    std::optional<QString> m_field;
    QString m_reason;
    int m_statusCode = 0;
};

} // namespace Pallesk
