/*
 * Turns failures of several kinds into one error type that carries the item's path. Error numbers
 * meet in posixProviderError(), which makeProviderError() also uses for system errors, while
 * rethrowAsProviderError() wraps the latter for use in catch blocks and lets cancellation through.
 */
#include "MakeProviderError.h"

#include "Error.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Pallesk {

QString posixErrorSentence(int errorNumber)
{
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    // Copies the text, which may lie in the local buffer, before that buffer goes away.
    auto sentence = QString::fromLocal8Bit(text);
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence.append(QLatin1Char('.'));
    return sentence;
}

FileSystemProviderError posixProviderError(int errorNumber, const QString& path)
{
    switch (errorNumber) {
    case EPERM:
    case EACCES:
        return FileSystemProviderError::permissionDenied(path);
    case ENOENT:
        return FileSystemProviderError::notFound(path);
    case EEXIST:
        return FileSystemProviderError::alreadyExists(path);
    case EROFS:
        return FileSystemProviderError::readOnlyDisk(path);
    default:
        return FileSystemProviderError::operationFailed(path, posixErrorSentence(errorNumber));
    }
}

FileSystemProviderError makeProviderError(const std::exception_ptr& error, const QString& path)
{
    try {
        // Throwing again is how the stored exception's type is found. The handlers go from special
        // to general: std::system_error is also a std::exception and would lose its number in that
        // handler.
        std::rethrow_exception(error);
    } catch (const FileSystemProviderError& providerError) {
        return providerError;
    } catch (const std::system_error& systemError) {
        const auto& category = systemError.code().category();
        // Only in these categories is the value an errno; a 2 from another category need not mean
        // ENOENT.
        if (category == std::generic_category() || category == std::system_category())
            return posixProviderError(systemError.code().value(), path);
        return FileSystemProviderError::operationFailed(path, QString::fromLocal8Bit(systemError.what()));
    } catch (const std::exception& other) {
        return FileSystemProviderError::operationFailed(path, errorDescription(other));
    } catch (...) {
        return FileSystemProviderError::operationFailed(path, QStringLiteral("An unknown error occurred."));
    }
}

void rethrowAsProviderError(const QString& path)
{
    // Must run while an exception is being handled: otherwise the pointer is null, and a null
    // pointer must not be rethrown.
    const auto error = std::current_exception();
    // Tested first, because makeProviderError() would turn a cancellation into an ordinary
    // failure.
    if (isCancellation(error))
        std::rethrow_exception(error);
    throw makeProviderError(error, path);
}

} // namespace Pallesk
