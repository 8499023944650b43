#include "DockerDesktop.h"

namespace Pallesk::DockerDesktop {

std::optional<DesktopApplications::Entry> entry()
{
    auto found = DesktopApplications().entry(QString::fromLatin1(desktopID));
    if (!found || !DesktopApplications::commandLines(*found, {}))
        return std::nullopt;
    return found;
}

void launch(const DesktopApplications::Entry& entry)
{
    const auto lines = DesktopApplications::commandLines(entry, {});
    if (!lines || lines->isEmpty())
        return;
    try {
        DesktopApplications::launch(lines->first());
    } catch (...) {
        // Docker Desktop is outside the program: a launch that fails is its own to tell.
    }
}

} // namespace Pallesk::DockerDesktop
