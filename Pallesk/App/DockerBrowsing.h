#pragma once

#include "DockerEngine.h"

#include <functional>
#include <optional>

namespace Pallesk {

// Finds the engine that a Docker row's folder opens on when no pane of the window shows one.
using DockerEngineFinder = std::function<std::optional<DockerEngine>()>;

// Connects the Docker engine to the windows: the sidebar's probe runs engine discovery, a Docker row opens
// its folder in the active pane (reusing a Docker pane of the window, else locating the engine anew), and
// the path control shows the Docker folders' own symbols. Installed once at launch, by the feature list
// (registerPresentFeatures), where the Docker module is built. find: the discovery (DockerEngine::locate
// when empty; tests give their own engine).
void installDockerBrowsing(DockerEngineFinder find = {});

} // namespace Pallesk
