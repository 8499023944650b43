#pragma once

#include "Error.h"

#include <QString>

#include <exception>

namespace Pallesk {

// A copy inside a server that stopped halfway (failed, cancelled, or its server lost) and could not take back
// what it had made: what is left is recorded in LeftTemporaryStore for the next connection to remove, and the
// error says so after the cause's own text (a cancel's being "The copy was stopped."). Never a cancellation:
// the user hears that something was left.
class PartialCopyError : public Error {
public:
    // name: the copy's name as the user knows it.
    PartialCopyError(std::exception_ptr cause, QString name);

    [[nodiscard]] const std::exception_ptr& cause() const { return m_cause; }
    [[nodiscard]] const QString& name() const { return m_name; }

    [[nodiscard]] QString description() const override;
    // The cause's.
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override;
    [[nodiscard]] std::optional<QString> details() const override;

    // The one sentence every kind of server gives for what is left.
    [[nodiscard]] static QString leftSentence(const QString& name);

private:
    std::exception_ptr m_cause;
    QString m_name;
};

} // namespace Pallesk
