#include "PartialCopyError.h"

namespace Pallesk {

// The cause is held, not thrown: clang-tidy reads the move of an std::exception_ptr as a lost exception.
PartialCopyError::PartialCopyError(std::exception_ptr cause, QString name)
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing)
    : m_cause(std::move(cause)), m_name(std::move(name))
{}

QString PartialCopyError::leftSentence(const QString& name)
{
    return QStringLiteral("A partial copy of “") + name +
           QStringLiteral("” is left on the server and will be removed when the server is reached again.");
}

QString PartialCopyError::description() const
{
    const QString cause =
        isCancellation(m_cause) ? QStringLiteral("The copy was stopped.") : errorDescription(m_cause);
    return cause + u' ' + leftSentence(m_name);
}

std::optional<QString> PartialCopyError::recoverySuggestion() const
{
    return errorRecoverySuggestion(m_cause);
}

std::optional<QString> PartialCopyError::details() const
{
    return errorDetails(m_cause);
}

} // namespace Pallesk
