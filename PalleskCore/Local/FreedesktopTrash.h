#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Pallesk {

// The freedesktop.org Trash: the home trash ($XDG_DATA_HOME/Trash) for items on its file system, else the
// trash of the item's volume ($topdir/.Trash/$uid when an administrator made a sticky .Trash, else
// $topdir/.Trash-$uid). An item goes into files/ under a free name, with a .trashinfo file in info/ that
// records its original path and the deletion time, so every freedesktop file manager can restore it.
class FreedesktopTrash {
public:
    // Moves the item into its trash and answers its new path there. Throws FileSystemProviderError; a volume
    // without a usable trash fails with operationFailed and a reason saying so.
    static QString moveToTrash(const QString& path);

    // The home trash folder ($XDG_DATA_HOME/Trash, or ~/.local/share/Trash).
    [[nodiscard]] static QString homeTrashPath();
    // The mount point holding a path (the longest mount point above it that the calling thread sees).
    [[nodiscard]] static QByteArray mountPointOf(const QByteArray& realPath);

private:
    // Moves the item into one trash folder; answers the new path, or absent when the rename crossed a mount
    // (EXDEV) so that another trash must be used.
    static std::optional<QString> moveInto(const QByteArray& trashFolder, const QByteArray& item,
                                           const QString& itemPath, const QByteArray& recordedPath);
    // The volume trash of a mount point for this user, made where it is missing; empty when none is usable.
    static QByteArray volumeTrash(const QByteArray& mountPoint);
};

} // namespace Pallesk
