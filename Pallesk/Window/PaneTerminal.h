#pragma once

#include <functional>

namespace Pallesk {

class PaneViewController;

// What the window asks of a pane's terminal. The terminal area installs its answers here at launch
// (PaneTerminalController::installHooks); without them no pane has a terminal: none runs a command and none
// is shown.
namespace PaneTerminal {

struct Hooks {
    // The pane's terminal is running a command: its pseudo-terminal's foreground process group is not the
    // shell's own.
    std::function<bool(PaneViewController&)> isRunningCommand;
    // The pane's terminal view is in place under its file views.
    std::function<bool(PaneViewController&)> isShown;
    // Reopens a restored tab's terminal once, at its saved height.
    std::function<void(PaneViewController&)> restoreIfNeeded;
    // Shows the pane's terminal (making it on first use) and focuses it, or hides it, keeping its shell.
    std::function<void(PaneViewController&)> toggle;
};

void install(Hooks hooks);

[[nodiscard]] bool isRunningCommand(PaneViewController& pane);
// The pane's terminal view is in place under its file views.
[[nodiscard]] bool isShown(PaneViewController& pane);
// Without a terminal the height to restore stays set, so that the tab keeps saving it.
void restoreIfNeeded(PaneViewController& pane);
// Panes have terminals: their toggle does something.
[[nodiscard]] bool canToggle();
// Nothing without a terminal.
void toggle(PaneViewController& pane);

} // namespace PaneTerminal

} // namespace Pallesk
