#pragma once

#include "DesktopApplications.h"

#include <optional>

namespace Pallesk {

// Docker Desktop for Linux as the desktop knows it: the application entry "docker-desktop.desktop" of the
// XDG data folders. Installed means the entry exists and its Exec line can be read.
namespace DockerDesktop {

inline constexpr const char* desktopID = "docker-desktop.desktop";

// The entry; absent when Docker Desktop is not installed. Reads the data folders of the environment.
[[nodiscard]] std::optional<DesktopApplications::Entry> entry();
[[nodiscard]] inline bool isInstalled()
{
    return entry().has_value();
}
// Starts Docker Desktop detached, with the entry's Exec line as an argument vector. A failure to start is
// not reported. Blocking only while the program is spawned.
void launch(const DesktopApplications::Entry& entry);

} // namespace DockerDesktop

} // namespace Pallesk
