/*
 * Builds each kind of service failure through a named factory that fills only the fields belonging
 * to that kind, the others keeping their defaults, and words the failure for the user. Read kind()
 * first to know which accessors carry a value.
 */
#include "ServiceApiError.h"

namespace Pallesk {

ServiceApiError ServiceApiError::rejected(QString code, QString message, std::optional<QString> field)
{
    ServiceApiError error(Kind::rejected);
    error.m_code = std::move(code);
    error.m_message = std::move(message);
    error.m_field = std::move(field);
    return error;
}

ServiceApiError ServiceApiError::unreachable(QString reason)
{
    ServiceApiError error(Kind::unreachable);
    error.m_reason = std::move(reason);
    return error;
}

ServiceApiError ServiceApiError::unexpectedResponse(int statusCode)
{
    ServiceApiError error(Kind::unexpectedResponse);
    error.m_statusCode = statusCode;
    return error;
}

QString ServiceApiError::description() const
{
    switch (m_kind) {
    case Kind::rejected:
        return m_message;
    case Kind::unreachable:
        // m_reason is left out of this text; callers get it from reason().
        return QStringLiteral(
            "Pallesk couldn\u2019t reach its web service. Check your internet connection and "
            "try again.");
    case Kind::unexpectedResponse:
        break;
    }
    // A status of 503 reads "(503)"; an answer over the size limit reads "(0)".
    return QStringLiteral("The web service answered unexpectedly (%1). Try again in a little while.")
        .arg(m_statusCode);
}

} // namespace Pallesk
