#pragma once

#include <QString>

namespace Pallesk {

// The words in which windows and notifications describe transfer jobs.

// A speed in bytes per second as "1.5 MB/s": truncated toward zero to whole bytes, then the byte-count text.
[[nodiscard]] QString formatBytesPerSecond(double bytesPerSecond);

} // namespace Pallesk
