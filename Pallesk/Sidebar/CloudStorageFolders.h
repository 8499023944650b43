#pragma once

#include "MountTable.h"
#include "SidebarIcon.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// A folder of a cloud-storage service on this computer: where it is, the service's name, what tells two
// folders of one service apart (an account, a remote, a folder's name), and the service's icon (its
// program's theme icon, else the "cloud" symbol).
struct CloudStorageFolder {
    QString path;
    QString name;
    QString qualifier;
    SidebarIcon icon;

    friend bool operator==(const CloudStorageFolder&, const CloudStorageFolder&) = default;
};

// The cloud folders this computer has, from three sources: the online-account mounts in the desktop's GVfs
// folder (Google Drive, OneDrive, a Nextcloud's files), the mounts of sync tools in the mount table (rclone,
// onedriver ...), and the sync clients' folders in the home folder (Dropbox, Nextcloud ...) that exist.
namespace CloudStorageFolders {

// Every folder, in the order of the sources above, each path once. Blocking: it lists the GVfs folder when
// the mount table has it mounted and looks for folders in the home folder, so it runs off the main thread.
[[nodiscard]] QList<CloudStorageFolder> find(const QString& home, const QString& gvfsFolder,
                                             const QList<MountTableEntry>& table);

// The service of a GVfs mount by its folder's name ("google-drive:host=gmail.com,user=jdoe" is Google Drive,
// of jdoe@gmail.com); none for the other mounts (shares, servers, phones). The path is left empty.
[[nodiscard]] std::optional<CloudStorageFolder> gvfsAccount(const QString& folderName);

// The service of a sync tool's mount; none for the other mounts. A tool that reaches many services (rclone,
// s3fs) is named by its mount folder (StandardLocation::cloudStorageDisplayName), a tool of one service by
// that service.
[[nodiscard]] std::optional<CloudStorageFolder> syncMount(const MountTableEntry& entry);

} // namespace CloudStorageFolders

} // namespace Pallesk
