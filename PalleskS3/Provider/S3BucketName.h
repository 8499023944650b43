#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The rules for new bucket names.
namespace S3BucketName {
// The message of the first rule the name breaks, or none when it is acceptable.
[[nodiscard]] std::optional<QString> problem(const QString& name);
} // namespace S3BucketName

} // namespace Pallesk
