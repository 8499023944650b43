#pragma once

#include <QString>

namespace Pallesk {

// The text without the white space at both ends: tabs and the Unicode space separators (such as U+00A0 and
// U+2003). Line breaks are kept, as a name typed into a field keeps them.
[[nodiscard]] QString trimmingWhitespaces(const QString& text);

} // namespace Pallesk
