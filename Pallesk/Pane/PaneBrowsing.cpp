/*
 * Carries out the browsing commands by asking the pane for its present state and calling back into
 * it. It keeps nothing of its own but the pane, so history, running load and selection are read
 * afresh for each action. Most actions end in navigate(), whose intent tells the pane what to do
 * with its history and provider once the folder is listed.
 */
#include "PaneBrowsing.h"

#include "ArchiveModules.h"
#include "LocalFileSystemProvider.h"
#include "PaneController.h"
#include "PaneSearch.h"
#include "ProviderPath.h"

namespace Pallesk {

PaneBrowsing::PaneBrowsing(PaneController& pane) : m_pane(pane) {}

void PaneBrowsing::goBack()
{
    // Back first closes an open search.
    if (m_pane.isSearchBarVisible()) {
        m_pane.search().closeSearch();
        return;
    }
    if (m_pane.loadingFolderPath()) {
        m_pane.cancelLoading();
        return;
    }
    // The history does not move here but when the listing lands, so a load that fails or is
    // cancelled leaves it unchanged.
    if (const auto previous = m_pane.history().previousPath())
        m_pane.navigate(*previous, NavigationIntent::back());
    else
        leaveFileShownAsFolder();
}

void PaneBrowsing::goForward()
{
    if (const auto next = m_pane.history().nextPath())
        m_pane.navigate(*next, NavigationIntent::forward());
}

std::optional<QString> PaneBrowsing::enclosingFolderPath() const
{
    const auto& loading = m_pane.loadingFolderPath();
    // With /a shown and /a/b/c loading, the answer is /a/b. A folder loading from another provider
    // is passed over, because its path means nothing beside this provider's root.
    const QString from = loading && !m_pane.isLoadingOtherProvider() ? *loading : m_pane.currentPath();
    if (from == m_pane.provider()->rootPath())
        return std::nullopt;
    return ProviderPath::parent(from);
}

void PaneBrowsing::openEnclosingFolder()
{
    // A copy: the path is still needed for selectItem() after cancelLoading() has ended the load.
    const auto loading = m_pane.loadingFolderPath();
    if (showsFileAsFolder() && m_pane.currentPath() == m_pane.provider()->rootPath() && !loading) {
        leaveFileShownAsFolder();
        return;
    }
    const auto parent = enclosingFolderPath();
    if (!parent)
        return;
    // Up from a folder still loading into the one shown: the load ends, and the folder left is selected.
    if (loading && !m_pane.isLoadingOtherProvider() && *parent == m_pane.currentPath()) {
        m_pane.cancelLoading();
        m_pane.selectItem(*loading);
        return;
    }
    m_pane.navigate(*parent, NavigationIntent::visit());
}

bool PaneBrowsing::showsFileAsFolder() const
{
    return ArchiveModules::archivePathOf(*m_pane.provider()).has_value();
}

void PaneBrowsing::leaveFileShownAsFolder()
{
    const auto& provider = *m_pane.provider();
    const auto filePath = ArchiveModules::archivePathOf(provider);
    const auto folder = ArchiveModules::containingFolderOf(provider);
    // Both are needed: the folder to go to and the file to select in it.
    if (!filePath || !folder)
        return;
    // Set before navigating, since the landing listing takes these paths in place of the selection
    // it would choose itself.
    m_pane.setPathsToSelectAfterReload(QSet<QString>{*filePath});
    m_pane.navigate(*folder, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
}

void PaneBrowsing::goToLocation(const Command& command)
{
    if (command.representedObject.typeId() != QMetaType::QString)
        return;
    m_pane.openLocalFolder(command.representedObject.toString());
    Q_EMIT m_pane.focusFileViewRequested();
}

void PaneBrowsing::openInNewTab()
{
    const auto selected = m_pane.selectedItems();
    if (selected.size() != 1 || !selected.first().isFolder())
        return;
    Q_EMIT m_pane.openInNewTabRequested(m_pane.provider(), m_pane.folderPathOfItem(selected.first()));
}

void PaneBrowsing::arrangeBy(const Command& command)
{
    if (command.representedObject.typeId() != QMetaType::QString)
        return;
    // The direction stays as it is; an unknown field name changes nothing.
    if (const auto field = FileSortFields::fromRawValue(command.representedObject.toString()))
        m_pane.applySortOrder(FileSortOrder{*field, m_pane.sortOrder().isAscending});
}

void PaneBrowsing::revealPath(const QString& path)
{
    // A path with no parent is looked for in the root folder.
    const QString folder = ProviderPath::parent(path).value_or(ProviderPath::root());
    if (folder == m_pane.currentPath()) {
        m_pane.selectItem(path);
        return;
    }
    m_pane.setPathsToSelectAfterReload(QSet<QString>{path});
    m_pane.navigate(folder, NavigationIntent::visit());
}

} // namespace Pallesk
