/*
 * Builds the sidebar's sections in two steps. gatherFacts does the disk work and returns plain
 * values; make then combines them with the inputs, calling one builder for each section and
 * leaving out those that have nothing to show. Each row carries a target that says what a click
 * opens, and where they apply a favourite, a volume or an eject flag that decide which other
 * gestures the row offers. The builders keep no state, so the same inputs and facts give the same
 * sections as long as the picture callback answers the same.
 */
#include "SidebarSections.h"

#include "LocalPath.h"
#include "ProviderPath.h"
#include "ServerIcon.h"
#include "SidebarFavoriteStore.h"

#include <sys/stat.h>

namespace Pallesk::SidebarSections {

namespace {

using Kind = SidebarLocation::Target::Kind;

// A path that matches a standard location exactly takes that place's title and icon; any other
// folder gets the given display name and the plain folder symbol.
SidebarLocation favoriteFolderRow(const SidebarFavorite& favorite, const QString& displayName,
                                  const QHash<QString, const StandardLocation*>& standard)
{
    SidebarLocation row;
    if (const auto* place = standard.value(favorite.path())) {
        row.title = place->title;
        row.icon = place->icon;
    } else {
        row.title = displayName;
        row.icon = SidebarIcon::symbol(QStringLiteral("folder"));
    }
    row.target.kind = Kind::folder;
    row.target.path = favorite.path();
    row.toolTip = LocalPath::displayText(favorite.path());
    // The stored favourite travels with the row: its presence makes the row draggable and gives it
    // the menu entry that removes it.
    row.favorite = favorite;
    return row;
}

QIcon serverImage(const Inputs& inputs, const SavedServer& server)
{
    return inputs.serverImage ? inputs.serverImage(server) : QIcon(ServerIcon::imageForServer(server, 15));
}

SidebarLocation serverFolderRow(const SidebarFavorite& favorite, const SavedServer& server,
                                const QIcon& image)
{
    SidebarLocation row;
    const QString last = ProviderPath::lastComponent(favorite.path());
    // A favourite of the server's root has no folder name worth showing, so it takes the server's
    // name. For example "/var/www" is titled "www".
    row.title = last.isEmpty() || favorite.path() == ProviderPath::root() ? server.displayName() : last;
    row.icon = SidebarIcon::image(image);
    row.target.kind = Kind::serverFolder;
    row.target.server = server;
    row.target.path = favorite.path();
    row.toolTip = favorite.path() + QStringLiteral(" on ") + server.displayName();
    row.favorite = favorite;
    return row;
}

} // namespace

Facts gatherFacts(const std::optional<QList<SidebarFavorite>>& customFavorites,
                  const VolumeLister& listVolumes)
{
    Facts facts;
    const auto folders = StandardLocation::Folders::standard();
    facts.standardLocations = StandardLocation::sidebarLocations(folders);
    // The standard locations must be filled in by now, as the default list is made from them. A
    // custom list that is present but empty still counts as custom, so the defaults do not come
    // back once the last favourite is removed.
    facts.favorites =
        customFavorites.value_or(SidebarFavoriteStore::standardFolders(facts.standardLocations));
    for (const auto& favorite : std::as_const(facts.favorites)) {
        // Server folders are not checked on disk. A path already found is not looked up twice when
        // the list names it again.
        if (favorite.kind() != SidebarFavorite::Kind::folder ||
            facts.existingFolderNames.contains(favorite.path()))
            continue;
        struct stat status {};
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call. A folder that fails here stays in facts.favorites and
        // merely gets no row.
        if (::stat(LocalPath::toBytes(favorite.path()).constData(), &status) == 0)
            facts.existingFolderNames.insert(favorite.path(),
                                             StandardLocation::displayName(favorite.path(), folders));
    }
    if (listVolumes)
        facts.volumes = listVolumes();
    return facts;
}

SidebarSection makeFavoritesSection(const Inputs& inputs, const Facts& facts)
{
    // The pointers refer to elements of facts, which outlives this call. With two places for one
    // path the first wins.
    QHash<QString, const StandardLocation*> standard;
    for (const auto& place : facts.standardLocations) {
        if (!standard.contains(place.path))
            standard.insert(place.path, &place);
    }
    // Points into inputs.servers. Here a later server with the same id would replace an earlier
    // one, unlike the table above.
    QHash<QUuid, const SavedServer*> servers;
    for (const auto& server : inputs.servers)
        servers.insert(server.id, &server);

    SidebarSection section{QStringLiteral("Favorites"), {}, true};
    for (const auto& favorite : facts.favorites) {
        if (favorite.kind() == SidebarFavorite::Kind::folder) {
            const auto name = facts.existingFolderNames.constFind(favorite.path());
            // Skipped favourites make row numbers differ from positions in the favourites list.
            // With A, B and C listed and B not on disk, C is row 1 but entry 2.
            if (name != facts.existingFolderNames.constEnd())
                section.locations.append(favoriteFolderRow(favorite, *name, standard));
        } else if (const auto* server = servers.value(favorite.serverID())) {
            section.locations.append(serverFolderRow(favorite, *server, serverImage(inputs, *server)));
        }
    }
    return section;
}

std::optional<SidebarSection> makeServersSection(const Inputs& inputs)
{
    if (inputs.servers.isEmpty())
        return std::nullopt;
    SidebarSection section{QStringLiteral("Servers"), {}, false};
    for (const auto& server : inputs.servers) {
        SidebarLocation row;
        row.title = server.displayName();
        row.icon = SidebarIcon::image(serverImage(inputs, server));
        row.target.kind = Kind::server;
        row.target.server = server;
        // For a server, ejecting means disconnecting, so the button appears just while its
        // provider is connected.
        row.isEjectable = inputs.connectedServerProviderIDs.contains(server.providerID());
        section.locations.append(row);
    }
    return section;
}

QString volumeSymbol(const MountedVolume& volume)
{
    // Being remote is tested first, so a network share that is also ejectable still gets
    // "network". An internal but removable volume gets "externaldrive".
    if (!volume.isLocal)
        return QStringLiteral("network");
    if (!volume.isInternal || volume.isRemovable || volume.isEjectable)
        return QStringLiteral("externaldrive");
    return QStringLiteral("internaldrive");
}

SidebarSection makeLocationsSection(const QList<MountedVolume>& volumes)
{
    SidebarSection section{QStringLiteral("Locations"), {}, false};
    for (const auto& volume : volumes) {
        SidebarLocation row;
        // A volume without a name is titled by the last component of its mount point.
        row.title = volume.name.isEmpty()
                        ? LocalPath::displayText(ProviderPath::lastComponent(volume.rootPath))
                        : volume.name;
        row.icon = SidebarIcon::symbol(volumeSymbol(volume));
        row.target.kind = Kind::folder;
        row.target.path = ProviderPath::normalize(volume.rootPath);
        row.isEjectable = VolumeList::isEjectable(volume.isLocal, volume.isInternal, volume.isRemovable,
                                                  volume.isEjectable);
        // The volume is kept just for rows that can be ejected; the eject action needs it and does
        // nothing for a folder row without it.
        if (row.isEjectable)
            row.volume = volume;
        section.locations.append(row);
    }
    return section;
}

SidebarSection makeDockerSection()
{
    SidebarSection section{QStringLiteral("Docker"), {}, false};
    // Class template argument deduction turns the literals into const char pointers, so the four
    // pairs share one type and fit one initializer list.
    for (const auto& [title, symbol] :
         {std::pair{"Images", "square.stack.3d.up"}, std::pair{"Containers", "shippingbox"},
          std::pair{"Volumes", "cylinder"}, std::pair{"Build Cache", "hammer"}}) {
        SidebarLocation row;
        row.title = QString::fromLatin1(title);
        row.icon = SidebarIcon::symbol(QString::fromLatin1(symbol));
        row.target.kind = Kind::docker;
        // The title doubles as the path component below the root, so rewording a title also
        // changes the path that a click opens.
        row.target.path = ProviderPath::join(ProviderPath::root(), row.title);
        section.locations.append(row);
    }
    return section;
}

std::optional<SidebarSection> makeTagsSection(const QList<FileTag>& tags)
{
    if (tags.isEmpty())
        return std::nullopt;
    SidebarSection section{QStringLiteral("Tags"), {}, false};
    for (const auto& tag : tags) {
        SidebarLocation row;
        row.title = tag.name;
        row.icon = SidebarIcon::tag(tag);
        row.target.kind = Kind::tag;
        row.target.tag = tag;
        section.locations.append(row);
    }
    return section;
}

QList<SidebarSection> make(const Inputs& inputs, const Facts& facts)
{
    // Favorites come first, but users of the list should find that section by its isFavorites flag
    // and not by position.
    QList<SidebarSection> sections{makeFavoritesSection(inputs, facts)};
    if (auto servers = makeServersSection(inputs))
        sections.append(std::move(*servers));
    sections.append(makeLocationsSection(facts.volumes));
    if (inputs.isDockerRunning)
        sections.append(makeDockerSection());
    if (auto tags = makeTagsSection(inputs.tags))
        sections.append(std::move(*tags));
    return sections;
}

} // namespace Pallesk::SidebarSections
