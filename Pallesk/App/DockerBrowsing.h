#pragma once

namespace Pallesk {

// Connects the Docker engine to the windows: the sidebar's probe runs engine discovery, a Docker row opens
// its folder in the active pane (reusing a Docker pane of the window, else locating the engine anew), and
// the path control shows the Docker folders' own symbols. Installed once at launch, by the feature list
// (registerPresentFeatures), where the Docker module is built.
void installDockerBrowsing();

} // namespace Pallesk
