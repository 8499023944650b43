#pragma once

namespace Pallesk {

class PaneViewController;

// What the window asks of a pane's terminal. The terminal under each pane is built on its own; until it is
// there, no pane has a terminal: none runs a command and none is shown.
namespace PaneTerminal {

// The pane's terminal is running a command: its pseudo-terminal's foreground process group is not the
// shell's own.
[[nodiscard]] bool isRunningCommand(PaneViewController& pane);
// The pane's terminal view is in place under its file views.
[[nodiscard]] bool isShown(PaneViewController& pane);
// Reopens a restored tab's terminal once, at its saved height. Without a terminal the height stays set, so
// that the tab keeps saving it.
void restoreIfNeeded(PaneViewController& pane);

} // namespace PaneTerminal

} // namespace Pallesk
