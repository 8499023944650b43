#pragma once

namespace Pallesk {

// Hands the panes' quick-open palettes what the window knows: the saved workspaces, and the commands that
// open a workspace or a saved server through the command chain. Called by every main window; idempotent.
void installQuickOpenWindowHooks();

} // namespace Pallesk
