#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"
#include "SidebarFavorite.h"
#include "VolumeEject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

class SavedServerStore;

// The questions that decide the titles and the enabling of the pane's small menu commands (Eject, Share, Add
// to Sidebar, Go to Folder, Copy Checksum, Invert Selection), answered from the pane's provider, folder and
// selection. Main thread; quick.
namespace PaneMenuQueries {

// This computer's own provider (not merely a local one).
[[nodiscard]] bool isThisComputer(const FileSystemProvider& provider);
// The provider belongs to a kind of saved server.
[[nodiscard]] bool isServer(const FileSystemProvider& provider);

// The ejectable volume holding the one selected item, or the shown folder without a selection; absent for
// other providers and for several selected items.
[[nodiscard]] std::optional<EjectableVolume> currentVolume(const FileSystemProvider& provider,
                                                           const QList<FileItem>& selection,
                                                           const QString& currentPath);
// "Disconnect from “server”" on a server, "Eject “volume”" on an ejectable volume, else "Eject".
[[nodiscard]] QString ejectMenuTitle(const FileSystemProvider& provider,
                                     const std::optional<EjectableVolume>& volume);

// The selected paths, for a local provider that lists files; empty otherwise.
[[nodiscard]] QStringList shareablePaths(const FileSystemProvider& provider,
                                         const QList<FileItem>& selection);

// The selected plain folders, or the shown folder without a selection: folder favourites on this computer,
// favourites of the saved server whose provider the pane shows, and none when no saved server matches.
[[nodiscard]] QList<SidebarFavorite> sidebarFavoritesForSelection(const FileSystemProvider& provider,
                                                                  const QList<FileItem>& selection,
                                                                  const QString& currentPath,
                                                                  const SavedServerStore& servers);

// The text the quick-open palette starts with: the shown folder ("~" for the home folder on a local
// provider), ending in "/".
[[nodiscard]] QString goToFolderText(const FileSystemProvider& provider, const QString& currentPath,
                                     const QString& homePath);

// The selected items that are not directories, in order; none for a provider of managed objects.
[[nodiscard]] QList<FileItem> filesForChecksum(const FileSystemProvider& provider,
                                               const QList<FileItem>& selection);

// Every row from 0 to rowCount - 1 that is not selected.
[[nodiscard]] QList<int> invertedRows(const QList<int>& selectedRows, int rowCount);

} // namespace PaneMenuQueries

} // namespace Pallesk
