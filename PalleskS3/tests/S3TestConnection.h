#pragma once

#include "S3FileSystemProvider.h"

#include <QString>

#include <memory>
#include <optional>

namespace Pallesk::Testing {

// A provider for a loopback S3 server with the keys S3RVER/S3RVER (s3rver's), connected as the program
// connects, with no AWS configuration files.
[[nodiscard]] std::shared_ptr<S3FileSystemProvider>
connectToLoopback(quint16 port, std::optional<QString> bucket = std::nullopt, S3Limits limits = {},
                  QString region = QStringLiteral("us-east-1"), QString secret = QStringLiteral("S3RVER"));

// A bucket name no other case of the process uses.
[[nodiscard]] QString uniqueBucketName(const QString& stem);

} // namespace Pallesk::Testing
