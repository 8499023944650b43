#include "PaneTerminal.h"

#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"

namespace Pallesk::PaneTerminal {

bool isRunningCommand(PaneViewController&)
{
    return false;
}

bool isShown(PaneViewController& pane)
{
    auto* content = pane.tabContentView();
    return content && content->isShowingTerminal();
}

void restoreIfNeeded(PaneViewController&) {}

} // namespace Pallesk::PaneTerminal
