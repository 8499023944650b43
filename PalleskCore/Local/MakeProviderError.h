#pragma once

#include "FileSystemProviderError.h"

#include <QString>

#include <exception>

namespace Pallesk {

// The provider error for a POSIX error number: EPERM and EACCES are permissionDenied, ENOENT notFound,
// EEXIST alreadyExists, EROFS readOnlyDisk; any other number is operationFailed with the system's sentence
// for it as the reason.
[[nodiscard]] FileSystemProviderError posixProviderError(int errorNumber, const QString& path);

// The provider error for any failure: a FileSystemProviderError stays as it is, a std::system_error is
// mapped by its number, anything else becomes operationFailed with the failure's own text.
[[nodiscard]] FileSystemProviderError makeProviderError(const std::exception_ptr& error, const QString& path);

// The system's sentence for an error number ("No space left on device.").
[[nodiscard]] QString posixErrorSentence(int errorNumber);

// For catch (...) blocks at the edge of a provider operation: rethrows a cancellation unchanged, everything
// else as the provider error of path.
[[noreturn]] void rethrowAsProviderError(const QString& path);

} // namespace Pallesk
