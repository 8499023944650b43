#pragma once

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
        // The folder holding the cloud-storage providers' folders (the "CloudStorageFolder" setting);
        // empty: none.
        QString cloudStorage;
        // The home folder, the desktop's own folders (XDG user directories) and the cloud-storage setting.
        [[nodiscard]] static Folders standard();
    };

    // In this order, the standard locations whose folder exists now: Home, Desktop, Documents, Downloads,
    // Applications and the cloud drive.
    [[nodiscard]] static QList<StandardLocation>
    goMenuLocations(const Folders& folders = Folders::standard());
    // In this order, those whose folder exists now: Home, Desktop, Documents, Downloads, Pictures, Music,
    // Movies, Applications and the cloud drive, followed by the cloud-storage locations.
    [[nodiscard]] static QList<StandardLocation>
    sidebarLocations(const Folders& folders = Folders::standard());
    // One location per folder of the cloud-storage folder that is not hidden, in the localised order of
    // their names, titled by their display names (qualified where two are alike); none without the folder.
    [[nodiscard]] static QList<StandardLocation>
    cloudStorageLocations(const Folders& folders = Folders::standard());
    // The name shown for a cloud-storage provider's folder: "ExampleDrive-Team" is "Example Drive".
    [[nodiscard]] static QString cloudStorageDisplayName(const QString& folderName);
    // The name a pane, tab or menu shows for a local folder: a cloud-storage folder's display name, the
    // computer's name for "/", else the folder's name.
    [[nodiscard]] static QString displayName(const QString& path,
                                             const Folders& folders = Folders::standard());

    // The setting naming the cloud-storage folder.
    static inline const QString cloudStorageFolderKey = QStringLiteral("CloudStorageFolder");
};

} // namespace Pallesk
