/*
 * Forwards each question or request about a pane's terminal to one shared set of callbacks,
 * answering false or doing nothing where the callback is unset.
 */
#include "PaneTerminal.h"

#include "PaneViewController.h"

namespace Pallesk::PaneTerminal {

namespace {
Hooks& installed()
{
    // Built on first use, so it exists however early install or a question comes.
    static Hooks hooks;
    return hooks;
}
} // namespace

void install(Hooks hooks)
{
    installed() = std::move(hooks);
}

bool isRunningCommand(PaneViewController& pane)
{
    return installed().isRunningCommand && installed().isRunningCommand(pane);
}

bool isShown(PaneViewController& pane)
{
    return installed().isShown && installed().isShown(pane);
}

void restoreIfNeeded(PaneViewController& pane)
{
    if (installed().restoreIfNeeded)
        installed().restoreIfNeeded(pane);
}

bool canToggle()
{
    return bool(installed().toggle);
}

void toggle(PaneViewController& pane)
{
    if (installed().toggle)
        installed().toggle(pane);
}

} // namespace Pallesk::PaneTerminal
