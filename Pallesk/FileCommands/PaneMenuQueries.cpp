/*
 * Answers menu questions as free functions that keep no state: what they return depends on the
 * provider, selection, path and saved servers passed in. Two tests of the provider, one by its C++
 * type and one by its server kind, steer the eject, title and sidebar functions. The others ask
 * the provider directly whether it is local or lists managed objects. An inapplicable question
 * yields an empty list or nullopt, not an error.
 */
#include "PaneMenuQueries.h"

#include "EjectTitle.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "SavedServerStore.h"
#include "ServerConnector.h"

#include <QSet>

namespace Pallesk::PaneMenuQueries {

bool isThisComputer(const FileSystemProvider& provider)
{
    // Tests the object's type, since isLocal() may also hold for other providers; a class derived
    // from LocalFileSystemProvider passes too.
    return dynamic_cast<const LocalFileSystemProvider*>(&provider) != nullptr;
}

bool isServer(const FileSystemProvider& provider)
{
    return serverKind(provider).has_value();
}

std::optional<EjectableVolume> currentVolume(const FileSystemProvider& provider,
                                             const QList<FileItem>& selection, const QString& currentPath)
{
    // Two or more selected items could lie on different volumes, so no single one is named.
    if (!isThisComputer(provider) || selection.size() > 1)
        return std::nullopt;
    return VolumeEject::ejectableVolume(selection.isEmpty() ? currentPath : selection.first().path);
}

QString ejectMenuTitle(const FileSystemProvider& provider, const std::optional<EjectableVolume>& volume)
{
    return EjectTitle::title(isServer(provider), provider.displayName(),
                             volume ? std::optional<QString>(volume->name) : std::nullopt);
}

QStringList shareablePaths(const FileSystemProvider& provider, const QList<FileItem>& selection)
{
    QStringList paths;
    if (!provider.isLocal() || provider.listsManagedObjects())
        return paths;
    for (const auto& item : selection)
        paths.append(item.path);
    return paths;
}

QList<SidebarFavorite> sidebarFavoritesForSelection(const FileSystemProvider& provider,
                                                    const QList<FileItem>& selection,
                                                    const QString& currentPath,
                                                    const SavedServerStore& servers)
{
    QStringList paths;
    // The shown folder stands in only for an empty selection: with just files selected, paths
    // stays empty and no favourite results.
    if (selection.isEmpty()) {
        paths.append(currentPath);
    } else {
        for (const auto& item : selection) {
            if (item.isFolder())
                paths.append(item.path);
        }
    }
    QList<SidebarFavorite> favorites;
    if (isThisComputer(provider)) {
        for (const auto& path : std::as_const(paths))
            favorites.append(SidebarFavorite::folder(path));
        return favorites;
    }
    // A favourite for a server path stores the saved server's id, so without a match there is
    // nothing to tie the path to.
    const auto server = servers.serverForProviderID(provider.id());
    if (!server)
        return favorites;
    for (const auto& path : std::as_const(paths))
        favorites.append(SidebarFavorite::serverFolder(server->id, path));
    return favorites;
}

QString goToFolderText(const FileSystemProvider& provider, const QString& currentPath,
                       const QString& homePath)
{
    QString text = currentPath;
    // With home at the root the path is shown as it is.
    if (provider.isLocal() && !homePath.isEmpty() && homePath != u'/')
        text = LocalPath::homeAbbreviated(text, homePath);
    // Added only when missing: with home "/home/ann", that folder becomes "~" and then "~/", while
    // the root stays "/".
    if (!text.endsWith(u'/'))
        text += u'/';
    return text;
}

QList<FileItem> filesForChecksum(const FileSystemProvider& provider, const QList<FileItem>& selection)
{
    QList<FileItem> files;
    if (provider.listsManagedObjects())
        return files;
    for (const auto& item : selection) {
        if (!item.isDirectory)
            files.append(item);
    }
    return files;
}

QList<int> invertedRows(const QList<int>& selectedRows, int rowCount)
{
    // The set makes lookups cheap and absorbs duplicates; rows outside the range have no effect.
    // With rowCount 5 and rows 1 and 3 selected, the result is 0, 2, 4.
    const QSet<int> selected(selectedRows.begin(), selectedRows.end());
    QList<int> rows;
    for (int row = 0; row < rowCount; ++row) {
        if (!selected.contains(row))
            rows.append(row);
    }
    return rows;
}

} // namespace Pallesk::PaneMenuQueries
