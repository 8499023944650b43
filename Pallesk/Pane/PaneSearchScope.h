#pragma once

#include <optional>

namespace Pallesk {

// Where the pane's search bar searches: the listed folder only (a filter), the folder and every folder
// inside it, or the whole computer.
enum class PaneSearchScope { thisFolder = 0, subfolders = 1, thisMac = 2 };

// The scope of a raw value 0 to 2; nothing for any other value.
[[nodiscard]] inline std::optional<PaneSearchScope> paneSearchScope(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return PaneSearchScope(rawValue);
}

} // namespace Pallesk
