#pragma once

#include "FTPClient.h"

#include <QString>

#include <exception>

namespace Pallesk {

// The one translation of failed FTP requests into what the rest of the program understands: FTPError,
// FileSystemProviderError, FTPCertificateProblem or CancellationError.
namespace FTPRequestErrors {

// path: what provider errors name; host: what connection errors name.
[[nodiscard]] std::exception_ptr mapRequestFailure(const FTPRequestFailure& failure, const QString& path,
                                                   const QString& host);
// The reply rules alone; null when they give nothing.
[[nodiscard]] std::exception_ptr mapReply(const FTPReply& reply, const QString& path, const QString& host);

// The normalized path, refused (operationFailed) when it holds a line break: FTP command lines can't carry
// one.
[[nodiscard]] QString commandPath(const QString& path);

} // namespace FTPRequestErrors

} // namespace Pallesk
