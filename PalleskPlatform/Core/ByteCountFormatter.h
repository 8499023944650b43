#pragma once

#include <QString>

namespace Pallesk {

// Byte counts as the desktop's file size texts show them: decimal units, "Zero KB", "1 byte", "999 bytes",
// "66 KB" for 65,536 bytes, "1.5 MB", "2.34 GB".
namespace ByteCountFormatter {

[[nodiscard]] QString string(qint64 byteCount);

} // namespace ByteCountFormatter

} // namespace Pallesk
