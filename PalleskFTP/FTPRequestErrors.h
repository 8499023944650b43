#pragma once

#include "FTPClient.h"

#include <QString>

#include <exception>

namespace Pallesk {

// The one translation of failed FTP requests into what the rest of the program understands: FTPError,
// FileSystemProviderError, FTPCertificateProblem or CancellationError.
namespace FTPRequestErrors {

// Whether the request was the login of a new provider (a broken or silent connection means it couldn't
// connect) or work on an item (the connection to the server was lost, or the server stopped answering).
enum class Stage { connecting, working };

// path: what provider errors name; host: what connection errors name. The texts are our own: libcurl's
// sentences are never shown.
[[nodiscard]] std::exception_ptr mapRequestFailure(const FTPRequestFailure& failure, const QString& path,
                                                   const QString& host, Stage stage = Stage::working);
// A download that libcurl failed as a partial file, with fewer bytes than the server announced (in its 150
// reply, or its answer to SIZE), after which the server ended the transfer itself (its final reply came,
// "226" or a failure such as "426"): the file ended early on the server, where it now ends. That is
// TransferError::readEndedEarly of receivedBytes against the announced size, naming the path's last
// component; null for any other failure (a connection that broke gives no final reply).
[[nodiscard]] std::exception_ptr mapDownloadEndedEarly(const FTPRequestFailure& failure, const QString& path,
                                                       qint64 receivedBytes);
// The reply rules alone; null when they give nothing.
[[nodiscard]] std::exception_ptr mapReply(const FTPReply& reply, const QString& path, const QString& host);

// The normalized path, refused (operationFailed) when it holds a line break: FTP command lines can't carry
// one.
[[nodiscard]] QString commandPath(const QString& path);

} // namespace FTPRequestErrors

} // namespace Pallesk
