#pragma once

#include "Error.h"

#include <QString>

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

    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

    // The message trimmed, its first character upper-cased and a "." added unless it ends with one.
    [[nodiscard]] static QString sentence(const QString& message);

    friend bool operator==(const DockerError& a, const DockerError& b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_action == b.m_action &&
               a.m_message == b.m_message;
    }

private:
    explicit DockerError(Kind kind, QString name = {}, QString action = {}, QString message = {});

    Kind m_kind;
    QString m_name;
    QString m_action;
    QString m_message;
};

} // namespace Pallesk
