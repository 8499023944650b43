#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The formats a new archive can be made in, in menu order, with their stored raw value, menu title and file
// extension (no leading dot).
enum class CompressionFormat { zip, tarGzip, tarXz, tarZstd, sevenZip };

namespace CompressionFormats {

[[nodiscard]] const QList<CompressionFormat>& allCases();
// The case whose raw value equals the text exactly (case-sensitive), or none.
[[nodiscard]] std::optional<CompressionFormat> fromRawValue(const QString& rawValue);
[[nodiscard]] QString rawValue(CompressionFormat format);
[[nodiscard]] QString title(CompressionFormat format);
[[nodiscard]] QString fileExtension(CompressionFormat format);

} // namespace CompressionFormats

} // namespace Pallesk
