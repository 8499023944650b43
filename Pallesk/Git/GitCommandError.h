#pragma once

#include "Error.h"

namespace Pallesk {

// The failure of a Git command that changes a repository: what failed (chosen by the operation, shown as the
// alert's title) and why, in git's own words (its trimmed error output, else its output, else the exit
// code), with the user part of any address taken out.
class GitCommandError final : public Error {
public:
    GitCommandError(QString title, QString message);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] QString description() const override { return m_title; }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_message; }

private:
    QString m_title;
    QString m_message;
};

} // namespace Pallesk
