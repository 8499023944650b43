#pragma once

#include "FileTag.h"
#include "SavedServer.h"
#include "SidebarFavorite.h"
#include "SidebarLocation.h"
#include "StandardLocation.h"
#include "VolumeList.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// The sidebar's sections, built from what the window knows (the stores, the connections, the engine probe)
// and from facts that need the disk (which favourite folders exist, the standard places, the volumes), which
// are gathered off the main thread so that a mount that stopped answering never blocks the window.
namespace SidebarSections {

// What the main thread hands over at a reload.
struct Inputs {
    // The stored favourites; absent: the default list applies (worked out with the facts).
    std::optional<QList<SidebarFavorite>> customFavorites;
    QList<SavedServer> servers;
    QSet<QString> connectedServerProviderIDs;
    bool isDockerRunning = false;
    QList<FileTag> tags;
    // The picture of a saved server at 15 points; ServerIcon::imageForServer when not given.
    std::function<QIcon(const SavedServer&)> serverImage;
};

// What the disk tells.
struct Facts {
    // The effective favourites.
    QList<SidebarFavorite> favorites;
    QList<StandardLocation> standardLocations;
    // The favourite folders that exist, each with the name a pane shows for it.
    QHash<QString, QString> existingFolderNames;
    QList<MountedVolume> volumes;
};

// The mounted volumes, in the system's order (VolumeList::current). Blocking.
using VolumeLister = std::function<QList<MountedVolume>()>;

// Blocking: runs off the main thread.
[[nodiscard]] Facts gatherFacts(const std::optional<QList<SidebarFavorite>>& customFavorites,
                                const VolumeLister& listVolumes);

// The present sections in order: Favorites (always), Servers (with saved servers), Locations (always),
// Docker (while an engine runs), Tags (with favourite tags). Main thread (server pictures).
[[nodiscard]] QList<SidebarSection> make(const Inputs& inputs, const Facts& facts);

[[nodiscard]] SidebarSection makeFavoritesSection(const Inputs& inputs, const Facts& facts);
[[nodiscard]] std::optional<SidebarSection> makeServersSection(const Inputs& inputs);
[[nodiscard]] SidebarSection makeLocationsSection(const QList<MountedVolume>& volumes);
[[nodiscard]] SidebarSection makeDockerSection();
[[nodiscard]] std::optional<SidebarSection> makeTagsSection(const QList<FileTag>& tags);

// The symbol of a volume: "network" when not local, "externaldrive" when not internal, removable or
// ejectable, else "internaldrive".
[[nodiscard]] QString volumeSymbol(const MountedVolume& volume);

} // namespace SidebarSections

} // namespace Pallesk
