#pragma once

#include <QList>
#include <QString>

namespace Pallesk {

// A standard folder of the Go menu, with its symbol and default shortcut (a key equivalent and whether
// Command, Option or Shift go with it).
struct StandardLocation {
    QString title;
    QString icon;
    QString path;
    QString keyEquivalent;
    bool option = false;
    bool shift = false;

    // In this order, the standard locations whose folder exists now: Home, Desktop, Documents, Downloads,
    // Applications and the cloud drive. The desktop's own folders (XDG user directories) stand for Desktop,
    // Documents and Downloads.
    [[nodiscard]] static QList<StandardLocation> goMenuLocations();
};

} // namespace Pallesk
