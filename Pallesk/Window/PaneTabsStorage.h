#pragma once

#include "Defaults.h"
#include "PaneSide.h"
#include "PaneTabsState.h"

#include <optional>

namespace Pallesk {

// Each side's tabs live under "PaneTabs.left" and "PaneTabs.right" as data holding the UTF-8 JSON of a
// PaneTabsState. Older versions kept one place per side under "PaneLocation.<side>"; it is read as a
// fallback and removed at the side's next save.

// The side's saved tabs, or nothing. Never a state without tabs; unreadable data counts as missing.
[[nodiscard]] std::optional<PaneTabsState> loadTabsState(PaneSide side,
                                                         const Defaults& defaults = Defaults::standard());
// Writes the side's state and removes the side's older key.
void saveTabsState(const PaneTabsState& state, PaneSide side, Defaults& defaults = Defaults::standard());

} // namespace Pallesk
