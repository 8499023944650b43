#pragma once

#include "Error.h"

#include <QString>

namespace Pallesk {

// Why an external terminal application could not take a folder or a script: it is not installed (no program
// of it on PATH), or starting it failed.
class TerminalAppError : public Error {
public:
    enum class Kind { notInstalled, launchFailed };

    // applicationName is empty for the desktop's own terminal, which has no single program.
    [[nodiscard]] static TerminalAppError notInstalled(const QString& applicationName);
    [[nodiscard]] static TerminalAppError launchFailed(const QString& applicationName, const QString& reason);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const override;
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;

private:
    TerminalAppError(Kind kind, QString applicationName, QString reason);

    Kind m_kind;
    QString m_applicationName;
    QString m_reason;
};

} // namespace Pallesk
