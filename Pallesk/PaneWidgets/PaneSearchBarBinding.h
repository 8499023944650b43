#pragma once

namespace Pallesk {

class PaneSearchBar;
class PaneSearchHost;

// Attaches the pane view's search bar widget to the pane's search host: the host's choices show in the bar,
// and the user's changes in the bar go back to the host. The bar may be destroyed first. Main thread only.
void bindSearchBar(PaneSearchHost& host, PaneSearchBar* bar);

} // namespace Pallesk
