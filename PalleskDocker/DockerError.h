#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

namespace Pallesk {

// The one error of the Docker engine's client, transport and provider. Descriptions and suggestions come from
// one table (the .cpp); an engine message becomes the suggestion as a sentence (trimmed, first letter upper
// case, a full stop at the end).
class DockerError : public Error {
public:
    enum class Kind {
        removalFailed,
        requestFailed,
        containerActionFailed,
        notRunning,
        noAnswer,
        notSupported
    };

    [[nodiscard]] static DockerError removalFailed(const QString& name, const QString& message);
    // One of several names of one object was refused after the ones before it went (an image's tags, removed
    // one by one): the refused name, the engine's message, and then which went and which stay.
    [[nodiscard]] static DockerError removalStopped(const QString& refusedName, const QString& message,
                                                    const QStringList& removedNames,
                                                    const QStringList& keptNames);
    [[nodiscard]] static DockerError requestFailed(const QString& message);
    [[nodiscard]] static DockerError containerActionFailed(const QString& name, const QString& action,
                                                           const QString& message);
    [[nodiscard]] static DockerError notRunning() { return DockerError(Kind::notRunning); }
    [[nodiscard]] static DockerError noAnswer() { return DockerError(Kind::noAnswer); }
    [[nodiscard]] static DockerError notSupported() { return DockerError(Kind::notSupported); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QString& action() const { return m_action; }
    [[nodiscard]] const QString& message() const { return m_message; }
    // After a removal that stopped part-way: what went and what stays, as a sentence; empty otherwise.
    [[nodiscard]] const QString& outcome() const { return m_outcome; }

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    // The message trimmed, its first character upper-cased and a "." added unless it ends with one.
    [[nodiscard]] static QString sentence(const QString& message);

    friend bool operator==(const DockerError& a, const DockerError& b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_action == b.m_action &&
               a.m_message == b.m_message && a.m_outcome == b.m_outcome;
    }

private:
    explicit DockerError(Kind kind, QString name = {}, QString action = {}, QString message = {});

    Kind m_kind;
    QString m_name;
    QString m_action;
    QString m_message;
    QString m_outcome;
};

} // namespace Pallesk
