#pragma once

namespace Pallesk {

// Assistive technology sees the tab strip as a tab group and each tab as a radio button (checked when
// selected) whose press selects it. Installed once, with the first strip.
void installPaneTabAccessibility();

} // namespace Pallesk
