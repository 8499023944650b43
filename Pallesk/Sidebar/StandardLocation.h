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

    // The user's folders the locations name.
    struct Folders {
        QString home;
        QString desktop;
        QString documents;
        QString downloads;
        // The home folder and the desktop's own folders (XDG user directories).
        [[nodiscard]] static Folders standard();
    };

    // In this order, the standard locations whose folder exists now: Home, Desktop, Documents, Downloads,
    // Applications and the cloud drive.
    [[nodiscard]] static QList<StandardLocation>
    goMenuLocations(const Folders& folders = Folders::standard());
};

} // namespace Pallesk
