#include "HttpError.h"

namespace Pallesk {

HttpError::HttpError(Kind kind, QString host, QString reason, int curlCode)
    : m_kind(kind), m_host(std::move(host)), m_reason(std::move(reason)), m_curlCode(curlCode)
{}

QString HttpError::description() const
{
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral("The address isn’t an http or https address.");
    case Kind::connectionFailed:
        return QStringLiteral("The server “%1” couldn’t be reached.").arg(m_host);
    case Kind::timedOut:
        return QStringLiteral("The server “%1” stopped answering.").arg(m_host);
    case Kind::secureConnectionFailed:
        return QStringLiteral("A secure connection to “%1” couldn’t be made.").arg(m_host);
    case Kind::answerTooLarge:
        return QStringLiteral("The answer of “%1” was larger than expected.").arg(m_host);
    case Kind::transferFailed:
        break;
    }
    return QStringLiteral("The connection to “%1” failed.").arg(m_host);
}

std::optional<QString> HttpError::recoverySuggestion() const
{
    if (m_reason.isEmpty())
        return std::nullopt;
    return m_reason;
}

} // namespace Pallesk
