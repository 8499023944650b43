/*
 * Turns exceptions into texts and answers questions about their type. A held exception_ptr can't
 * be inspected directly, so these functions rethrow it and let the catch clauses pick the type.
 */
#include "Error.h"

namespace Pallesk {

const char* Error::what() const noexcept
{
    try {
        // The member keeps the bytes alive after the return; the pointer holds until the next
        // what() call or the error's end.
        m_what = description().toUtf8();
        return m_what.constData();
    } catch (...) {
        // Building the text can throw, and an exception leaving a noexcept function would end the
        // program.
        return "Pallesk error";
    }
}

QString CancellationError::description() const
{
    return QStringLiteral("The operation was cancelled.");
}

GenericError::GenericError(QString description, std::optional<QString> recoverySuggestion)
    : m_description(std::move(description)), m_suggestion(std::move(recoverySuggestion))
{}

QString errorDescription(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

QString errorDescription(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return errorDescription(failure);
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

std::optional<QString> errorRecoverySuggestion(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return known.recoverySuggestion();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> errorDetails(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& known) {
        return known.details();
    } catch (...) {
        return std::nullopt;
    }
}

bool isCancellation(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so null is answered first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Pallesk
