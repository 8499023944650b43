// The browsing actions of the pane that its browsing command set performs (back, forward, locations, new
// tabs, hidden files, sorting), and the capabilities its rules read.

#include "PaneController.h"

#include "ArchiveModules.h"
#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "PaneSearch.h"

namespace Pallesk {

namespace {

const QString showsHiddenFilesKey = QStringLiteral("ShowsHiddenFiles");

} // namespace

// A press does the first thing that applies: close the search, cancel the load, step back in the
// history, or leave the archive.
void PaneController::goBack()
{
    // Back first closes an open search.
    if (isSearchBarVisible()) {
        m_search->closeSearch();
        return;
    }
    // A load still under way is only cancelled, so a second press is needed to go back.
    if (m_loadingFolderPath) {
        cancelLoading();
        return;
    }
    if (const auto previous = m_history.previousPath())
        navigate(*previous, NavigationIntent::back());
    else
        leaveArchive();
}

// Does nothing unless the provider shows an archive, so goBack can call it whenever the history
// has run out.
void PaneController::leaveArchive()
{
    const auto archivePath = ArchiveModules::archivePathOf(*m_provider);
    const auto folder = ArchiveModules::containingFolderOf(*m_provider);
    if (!archivePath || !folder)
        return;
    // Queued before navigating, so the archive file just left is selected in its folder.
    m_pathsToSelectAfterReload = QSet<QString>{*archivePath};
    // The containing folder lies outside the archive, so the navigation also switches to the local
    // provider.
    navigate(*folder, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
}

void PaneController::goForward()
{
    if (const auto next = m_history.nextPath())
        navigate(*next, NavigationIntent::forward());
}

void PaneController::goToLocation(const Command& command)
{
    if (command.representedObject.typeId() != QMetaType::QString)
        return;
    openLocalFolder(command.representedObject.toString());
    Q_EMIT focusFileViewRequested();
}

void PaneController::openInNewTab()
{
    const auto selected = selectedItems();
    // Exactly one selected folder qualifies; two folders or a single file do nothing.
    if (selected.size() != 1 || !selected.first().isFolder())
        return;
    // The new tab gets this pane's provider, because the path has meaning only within it.
    Q_EMIT openInNewTabRequested(m_provider, folderPathOfItem(selected.first()));
}

void PaneController::toggleHiddenFiles()
{
    m_showsHiddenFiles = !m_showsHiddenFiles;
    defaults().setBoolean(showsHiddenFilesKey, m_showsHiddenFiles);
    reloadItems(selectedPaths(), true);
    Q_EMIT hiddenFilesChanged();
}

void PaneController::arrangeBy(const Command& command)
{
    if (command.representedObject.typeId() != QMetaType::QString)
        return;
    // Only the field changes and the direction is kept; an unknown name leaves the order alone.
    if (const auto field = FileSortFields::fromRawValue(command.representedObject.toString()))
        applySortOrder(FileSortOrder{*field, m_sortOrder.isAscending});
}

// Capabilities

bool PaneController::isTaggedItemsRoot() const
{
    // The path alone is not enough, since another provider could have a folder with the same path.
    return currentPath() == taggedItemsRootPath &&
           dynamic_cast<const TaggedItemsProvider*>(m_provider.get()) != nullptr;
}

bool PaneController::isArchiveProvider() const
{
    return ArchiveModules::archivePathOf(*m_provider).has_value();
}

} // namespace Pallesk
