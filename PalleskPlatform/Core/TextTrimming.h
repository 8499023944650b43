#pragma once

#include <QString>

namespace Pallesk {

// Which white space a trim takes off the ends of a text.
enum class TrimmedWhitespace {
    // Tabs and the Unicode space separators (such as U+00A0 and U+2003). Line breaks are kept, as a name
    // typed into a field keeps them.
    horizontal,
    // Only spaces (U+0020) and tabs.
    spacesAndTabs,
};

// The text without the white space of the rule at both ends.
[[nodiscard]] QString trimmingWhitespaces(const QString& text,
                                          TrimmedWhitespace rule = TrimmedWhitespace::horizontal);

} // namespace Pallesk
