#pragma once

#include "MountTable.h"
#include "SidebarIcon.h"

#include <QList>
#include <QString>

namespace Pallesk {

// A standard place of this computer, as the Go menu, the sidebar and the status menu offer it: its title,
// icon and path, and its default shortcut in the Go menu (a key
// equivalent and whether Option or Shift go with Control).
struct StandardLocation {
    QString title;
    SidebarIcon icon;
    QString path;
    QString keyEquivalent;
    bool option = false;
    bool shift = false;

    friend bool operator==(const StandardLocation&, const StandardLocation&) = default;

    // The user's folders the locations name. An XDG folder that is switched off (set to the home folder)
    // is empty.
    struct Folders {
        QString home;
        QString desktop;
        QString documents;
        QString downloads;
        QString pictures;
        QString music;
        QString movies;
        // The desktop's GVfs folder ("$XDG_RUNTIME_DIR/gvfs"), where its online accounts are mounted.
        QString gvfs;
        // The home folder, the desktop's own folders (XDG user directories) and the GVfs folder; reads no
        // more than the XDG user-directories file.
        [[nodiscard]] static Folders standard();
        // The GVfs folder of this session, from the environment alone.
        [[nodiscard]] static QString standardGvfs();
    };

    // In this order, the standard locations whose folder exists now: Home, Desktop, Documents, Downloads,
    // Applications and the cloud drive.
    [[nodiscard]] static QList<StandardLocation>
    goMenuLocations(const Folders& folders = Folders::standard());
    // In this order, those whose folder exists now: Home, Desktop, Documents, Downloads, Pictures, Music,
    // Movies, Applications and the cloud drive, followed by the cloud-storage locations. Blocking (the cloud
    // folders): off the main thread.
    [[nodiscard]] static QList<StandardLocation>
    sidebarLocations(const Folders& folders = Folders::standard());
    // The same without the cloud-storage locations: only the standard places' folders are looked at.
    [[nodiscard]] static QList<StandardLocation> sidebarPlaces(const Folders& folders = Folders::standard());
    // One location per cloud folder of this computer (CloudStorageFolders, from this mount table), in the
    // localised order of their names and qualifiers, titled by their names, qualified where two are alike.
    // Blocking: off the main thread.
    [[nodiscard]] static QList<StandardLocation> cloudStorageLocations(const Folders& folders,
                                                                       const QList<MountTableEntry>& table);
    [[nodiscard]] static QList<StandardLocation>
    cloudStorageLocations(const Folders& folders = Folders::standard());
    // The name shown for a cloud folder by its folder's name (a sync tool's mount): the part before the first
    // "-", its words split where a capital follows a small letter: "ExampleDrive-Team" is "Example Drive".
    [[nodiscard]] static QString cloudStorageDisplayName(const QString& folderName);
    // What follows that first "-" ("Team"); empty without it.
    [[nodiscard]] static QString cloudStorageQualifier(const QString& folderName);
    // The name a pane, tab or menu shows for a local folder: the service of an online account's folder in
    // the GVfs folder, the computer's name for "/", else the folder's name. Reads nothing.
    [[nodiscard]] static QString displayName(const QString& path,
                                             const Folders& folders = Folders::standard());
};

} // namespace Pallesk
