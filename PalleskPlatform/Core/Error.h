#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace Pallesk {

// Base of every error the program throws. The description is the full sentence shown to the user; the
// recovery suggestion, when present, is the second line of an alert.
class Error : public std::exception {
public:
    ~Error() override = default;

    [[nodiscard]] virtual QString description() const = 0;
    [[nodiscard]] virtual std::optional<QString> recoverySuggestion() const { return std::nullopt; }
    // Technical facts for the curious (a library's error code), shown only when asked for.
    [[nodiscard]] virtual std::optional<QString> details() const { return std::nullopt; }
    // Whether the failure is a passing one that the same request, sent again, may not meet: set where the
    // failure is known (the connection layer), read by whoever may send the request again.
    [[nodiscard]] virtual bool isRetryable() const { return false; }

    // UTF-8 form of description(), kept alive by the error itself.
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// Thrown when the running job was cancelled. Never shown to the user.
class CancellationError final : public Error {
public:
    [[nodiscard]] QString description() const override;
};

// An error carrying one ready-made sentence, for failures that have no kind of their own.
class GenericError : public Error {
public:
    explicit GenericError(QString description, std::optional<QString> recoverySuggestion = std::nullopt);

    [[nodiscard]] QString description() const override { return m_description; }
    [[nodiscard]] std::optional<QString> recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_description;
    std::optional<QString> m_suggestion;
};

// The user-facing text of any exception: an Error's description, else the exception's what().
[[nodiscard]] QString errorDescription(const std::exception& error);
// The same for a held exception; anything that is not a std::exception is "An unknown error occurred.".
[[nodiscard]] QString errorDescription(const std::exception_ptr& error);
// The recovery suggestion of a held Error; nothing for any other exception.
[[nodiscard]] std::optional<QString> errorRecoverySuggestion(const std::exception_ptr& error);
// The details of a held Error; nothing for any other exception.
[[nodiscard]] std::optional<QString> errorDetails(const std::exception_ptr& error);
// True when the exception pointer holds a CancellationError.
[[nodiscard]] bool isCancellation(const std::exception_ptr& error);

} // namespace Pallesk
