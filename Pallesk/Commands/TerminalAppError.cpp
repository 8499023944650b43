/*
 * Builds the error that a failed hand-off to a terminal application throws, and turns it into text
 * for the user. The two factories are the only way in, since the constructor is private, and each
 * fills just the fields its kind uses. The two text methods then choose their wording from the
 * kind and from whether the name or the reason is empty.
 */
#include "TerminalAppError.h"

namespace Pallesk {

TerminalAppError::TerminalAppError(Kind kind, QString applicationName, QString reason)
    : m_kind(kind), m_applicationName(std::move(applicationName)), m_reason(std::move(reason))
{}

TerminalAppError TerminalAppError::notInstalled(const QString& applicationName)
{
    return {Kind::notInstalled, applicationName, {}};
}

TerminalAppError TerminalAppError::launchFailed(const QString& applicationName, const QString& reason)
{
    return {Kind::launchFailed, applicationName, reason};
}

QString TerminalAppError::description() const
{
    switch (m_kind) {
    case Kind::notInstalled:
        // An empty name stands for having found no terminal at all, as thrown by
        // TerminalScript::run, so no name is quoted.
        if (m_applicationName.isEmpty())
            return QStringLiteral("No terminal application was found.");
        return QStringLiteral("“%1” isn’t installed.").arg(m_applicationName);
    case Kind::launchFailed:
        return QStringLiteral("“%1” couldn’t be opened.").arg(m_applicationName);
    }
    return {};
}

std::optional<QString> TerminalAppError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::notInstalled:
        if (m_applicationName.isEmpty())
            return QStringLiteral(
                "Install a terminal application, such as GNOME Terminal, Konsole or xterm.");
        return QStringLiteral("Install it, or choose another terminal application in Settings.");
    case Kind::launchFailed:
        // The reason appears only here, never in description(); an empty one gives no suggestion
        // rather than an empty string.
        if (m_reason.isEmpty())
            return std::nullopt;
        return m_reason;
    }
    return std::nullopt;
}

} // namespace Pallesk
