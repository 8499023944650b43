#pragma once

#include "FileTag.h"
#include "SavedServer.h"
#include "SidebarFavorite.h"
#include "SidebarIcon.h"
#include "VolumeEject.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// One row of the sidebar: what it shows (title, icon, tooltip), what a click opens (its target), whether it
// carries an eject or disconnect button, and the favourite it stands for (rows of the Favorites section
// only, which removal and dragging act on). A value; the sidebar rebuilds every row at each reload.
struct SidebarLocation {
    // What a click opens.
    struct Target {
        enum class Kind { folder, server, serverFolder, tag, docker };
        Kind kind = Kind::folder;
        // The local folder, the server folder or the Docker top folder.
        QString path;
        SavedServer server;
        FileTag tag;
    };

    QString title;
    SidebarIcon icon;
    Target target;
    bool isEjectable = false;
    std::optional<SidebarFavorite> favorite;
    // Plain text; the sidebar escapes it before Qt reads it as rich text.
    std::optional<QString> toolTip;
    // The volume an eject button ejects (Locations rows that are ejectable).
    std::optional<EjectableVolume> volume;

    // "Disconnect from" for a server row, "Eject" for any other.
    [[nodiscard]] QString ejectVerb() const
    {
        return target.kind == Target::Kind::server ? QStringLiteral("Disconnect from")
                                                   : QStringLiteral("Eject");
    }
    // "Eject “NAME”" / "Disconnect from “NAME”": the button's tooltip and the menu item.
    [[nodiscard]] QString ejectTitle() const
    {
        return ejectVerb() + QStringLiteral(" \u201C") + title + QStringLiteral("\u201D");
    }
};

// A group of rows under its header: "Favorites", "Servers", "Locations", "Docker" or "Tags".
struct SidebarSection {
    QString title;
    QList<SidebarLocation> locations;
    // The Favorites section: it takes drops and its header offers "Restore Default Favorites".
    bool isFavorites = false;
};

} // namespace Pallesk
