/*
 * Builds Docker errors and turns them into two user-facing texts: description says what failed,
 * recoverySuggestion says why or what to do next. The factories choose the kind and store the
 * strings that the kind's texts read, so the two switches need no checks of their own. An engine
 * message is kept as it came and shaped by sentence when the suggestion is asked for.
 */
#include "DockerError.h"

#include "QuotedNames.h"

namespace Pallesk {

// m_outcome is no parameter: it stays empty unless removalStopped fills it in, and
// recoverySuggestion relies on that emptiness.
DockerError::DockerError(Kind kind, QString name, QString action, QString message)
    : m_kind(kind), m_name(std::move(name)), m_action(std::move(action)), m_message(std::move(message))
{}

DockerError DockerError::removalFailed(const QString& name, const QString& message)
{
    return DockerError(Kind::removalFailed, name, {}, message);
}

DockerError DockerError::removalStopped(const QString& refusedName, const QString& message,
                                        const QStringList& removedNames, const QStringList& keptNames)
{
    // The kind is the same as for a plain failed removal, so code that tests kind() treats both
    // alike; the outcome added below tells them apart.
    DockerError error(Kind::removalFailed, refusedName, {}, message);
    // The verb follows the number of names: one kept name gives " stays.", two give " stay.".
    const QString kept = QuotedNames::list(keptNames) +
                         (keptNames.size() == 1 ? QStringLiteral(" stays.") : QStringLiteral(" stay."));
    if (removedNames.isEmpty())
        error.m_outcome = QStringLiteral("Nothing was removed: ") + kept;
    else
        error.m_outcome = QuotedNames::list(removedNames) +
                          (removedNames.size() == 1 ? QStringLiteral(" was removed; ")
                                                    : QStringLiteral(" were removed; ")) +
                          kept;
    return error;
}

DockerError DockerError::requestFailed(const QString& message)
{
    return DockerError(Kind::requestFailed, {}, {}, message);
}

DockerError DockerError::containerActionFailed(const QString& name, const QString& action,
                                               const QString& message)
{
    return DockerError(Kind::containerActionFailed, name, action, message);
}

QString DockerError::description() const
{
    switch (m_kind) {
    case Kind::removalFailed:
        return QStringLiteral("“%1” couldn’t be removed.").arg(m_name);
    case Kind::requestFailed:
        return QStringLiteral("Docker couldn’t do that.");
    case Kind::containerActionFailed:
        // Both values go into one arg call, so a "%2" inside a container's name is not taken for
        // the action's place.
        return QStringLiteral("“%1” couldn’t %2.").arg(m_name, m_action);
    case Kind::notRunning:
        return QStringLiteral("Docker isn’t running.");
    case Kind::noAnswer:
        return QStringLiteral("Docker didn’t answer.");
    case Kind::notSupported:
        return QStringLiteral("Docker’s images, containers and volumes can’t be changed this way.");
    }
    return {};
}

std::optional<QString> DockerError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::removalFailed:
        // The outcome already ends in a full stop, so the message alone goes through sentence and
        // a space joins the two.
        return m_outcome.isEmpty() ? sentence(m_message) : sentence(m_message) + u' ' + m_outcome;
    case Kind::requestFailed:
    case Kind::containerActionFailed:
        return sentence(m_message);
    case Kind::notRunning:
        return QStringLiteral("Start Docker Desktop and try again.");
    case Kind::noAnswer:
    case Kind::notSupported:
        return std::nullopt;
    }
    return std::nullopt;
}

QString DockerError::sentence(const QString& message)
{
    QString text = message.trimmed();
    if (!text.isEmpty()) {
        // Upper-casing may lengthen the first character (ß gives SS); a surrogate pair counts as one.
        const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
        // Both halves are cut from the old text before the assignment, so a longer upper-case form
        // loses nothing: "no such image" becomes "No such image", and "ßa" becomes "SSa".
        text = text.left(first).toUpper() + text.mid(first);
    }
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace Pallesk
