#include "DualPaneViewController.h"

#include "PaneViewController.h"

// The window commands of the dual pane (swapping sides, moving and duplicating tabs, synchronised browsing,
// the single-pane toggle, disconnecting) come with the menus. The pane calls these three as it browses and
// when its disconnect button or Duplicate in Other Pane is used; until the commands are there they have
// nothing to do: synchronised browsing cannot be switched on, no pane shows a server, and the pane offers no
// Duplicate in Other Pane.

namespace Pallesk {

void DualPaneViewController::syncBrowsing(PaneViewController*, const QString&, const QString&) {}

void DualPaneViewController::confirmDisconnect(const FileSystemProviderPtr&) {}

void DualPaneViewController::duplicateInOtherPane(PaneViewController*, PaneTabsViewController*) {}

} // namespace Pallesk
