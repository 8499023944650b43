// The pane's commands: which of them it performs, how each is performed, and the rule that enables each
// command of the menus and the toolbar.

#include "PaneController.h"

#include "CloudFiles.h"
#include "Defaults.h"
#include "EmailShare.h"
#include "FileListModel.h"
#include "LocalFileSystemProvider.h"
#include "PaneCommands.h"
#include "PaneMenuQueries.h"
#include "PaneSearch.h"
#include "PaneSearchHost.h"
#include "SavedServerStore.h"

#include <QItemSelectionModel>

#include <functional>

namespace Pallesk {

namespace {

namespace C = PaneCommands;

const QString showsHiddenFilesKey = QStringLiteral("ShowsHiddenFiles");

// The commands this pane performs. The rules below also cover commands that other parts of the program
// perform; until those exist nothing responds to them, and their items stay disabled.
const QSet<QString>& performedCommands()
{
    static const QSet<QString> commands{
        C::goBack,      C::goForward,      C::goToEnclosingFolder, C::goToLocation,     C::openSelection,
        C::openInNewTab, C::duplicateInOtherPane, C::toggleHiddenFiles, C::reload,     C::arrangeBy,
        C::sortAscending, C::sortDescending, C::filterFromToolbar, C::showFilter,      C::showSearch, C::dismissQuickLookOrFilter,
        C::showAsIcons, C::showAsList, C::showAsColumns, C::switchViewMode, C::toggleQuickLook,
    };
    return commands;
}

using Rule = std::function<bool(const PaneController&)>;

} // namespace

bool PaneController::respondsToCommand(const QString& id) const
{
    return performedCommands().contains(id) || (respondsToFileCommand && respondsToFileCommand(id));
}

void PaneController::performCommand(const Command& command)
{
    const QString& id = command.id;
    if (id == C::goBack)
        goBack();
    else if (id == C::goForward)
        goForward();
    else if (id == C::goToEnclosingFolder)
        openEnclosingFolder();
    else if (id == C::goToLocation)
        goToLocation(command);
    else if (id == C::openSelection)
        openSelectedItems();
    else if (id == C::openInNewTab)
        openInNewTab();
    else if (id == C::duplicateInOtherPane)
        Q_EMIT duplicateInOtherPaneRequested();
    else if (id == C::toggleHiddenFiles)
        toggleHiddenFiles();
    else if (id == C::reload)
        navigate(currentPath(), NavigationIntent::reload());
    else if (id == C::arrangeBy)
        arrangeBy(command);
    else if (id == C::sortAscending)
        setSortDirection(true);
    else if (id == C::sortDescending)
        setSortDirection(false);
    else if (id == C::filterFromToolbar) {
        m_filterQuery = command.stringValue;
        updateFilter();
    } else if (id == C::showFilter)
        showFilter();
    else if (id == C::showSearch)
        m_search->showSearch();
    else if (id == C::dismissQuickLookOrFilter)
        dismissQuickLookOrFilter();
    else if (id == C::showAsIcons)
        setViewMode(FileViewMode::icons);
    else if (id == C::showAsList)
        setViewMode(FileViewMode::list);
    else if (id == C::showAsColumns)
        setViewMode(FileViewMode::columns);
    else if (id == C::switchViewMode) {
        if (const auto mode = command.selectedIndex ? FileViewModes::fromIndex(*command.selectedIndex) : std::nullopt)
            setViewMode(*mode);
    } else if (id == C::toggleQuickLook) {
        if (toggleQuickLook)
            toggleQuickLook();
    } else if (performFileCommand && respondsToFileCommand && respondsToFileCommand(id))
        performFileCommand(command);
}

void PaneController::goBack()
{
    // Back first closes an open search.
    if (isSearchBarVisible()) {
        m_search->closeSearch();
        return;
    }
    if (m_loadingFolderPath) {
        cancelLoading();
        return;
    }
    if (const auto previous = m_history.previousPath())
        navigate(*previous, NavigationIntent::back());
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
    if (selected.size() != 1 || !selected.first().isFolder())
        return;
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
    if (const auto field = FileSortFields::fromRawValue(command.representedObject.toString()))
        applySortOrder(FileSortOrder{*field, m_sortOrder.isAscending});
}

// Capabilities

bool PaneController::isManaged() const
{
    return m_provider->listsManagedObjects();
}

bool PaneController::filesAllowed() const
{
    return !m_provider->forbidsFiles(currentPath());
}

bool PaneController::isTaggedItemsRoot() const
{
    // No pane shows the tagged-items place.
    return false;
}

std::optional<GitFileState> PaneController::gitFileState(const FileItem&) const
{
    // The pane reads no Git status, so nothing is marked.
    return std::nullopt;
}

bool PaneController::isArchiveProvider() const
{
    // No pane browses an archive.
    return false;
}

bool PaneController::canGoToFolder() const
{
    return !isManaged() && !isTaggedItemsRoot();
}

bool PaneController::canSearchSubfolders() const
{
    if (dynamic_cast<const LocalFileSystemProvider*>(m_provider.get()))
        return true;
    if (m_provider->isLocal())
        return false;
    return !isManaged();
}

PaneController* PaneController::otherPane() const
{
    return findOtherPane ? findOtherPane() : nullptr;
}

bool PaneController::canReceiveTransfer(const PaneController& other)
{
    return !other.isTaggedItemsRoot() && !other.isFileSearchRunning() && !other.isReadOnly() &&
           !other.isManaged();
}

// Validation

bool PaneController::validateCommand(CommandItem& item) const
{
    const QString& id = item.id;
    if (item.kind == CommandItem::Kind::toolbarItem) {
        if (id == C::toggleHiddenFiles) {
            item.symbolName = m_showsHiddenFiles ? QStringLiteral("eye") : QStringLiteral("eye.slash");
            item.toolTip = m_showsHiddenFiles ? QStringLiteral("Hide Hidden Files")
                                              : QStringLiteral("Show Hidden Files");
        }
    } else if (item.kind == CommandItem::Kind::menuItem) {
        if (id == C::toggleHiddenFiles)
            item.checked = m_showsHiddenFiles;
        else if (id == C::copyPath)
            item.title = isManaged() ? QStringLiteral("Copy Name") : QStringLiteral("Copy Path");
        else if (id == C::newFolder)
            item.title = filesAllowed() ? QStringLiteral("New Folder") : QStringLiteral("New Bucket…");
        else if (id == C::showAsIcons)
            item.checked = m_viewMode == FileViewMode::icons;
        else if (id == C::showAsList)
            item.checked = m_viewMode == FileViewMode::list;
        else if (id == C::showAsColumns)
            item.checked = m_viewMode == FileViewMode::columns;
        else if (id == C::importAudioCD)
            item.title = QStringLiteral("Import CD…");
        else if (id == C::ejectVolume)
            item.title = PaneMenuQueries::ejectMenuTitle(
                *m_provider, PaneMenuQueries::currentVolume(*m_provider, selectedItems(), currentPath()));
        else if (id == C::arrangeBy)
            item.checked = item.representedObject.typeId() == QMetaType::QString &&
                           item.representedObject.toString() == FileSortFields::rawValue(m_sortOrder.field);
        else if (id == C::sortAscending)
            item.checked = m_sortOrder.isAscending;
        else if (id == C::sortDescending)
            item.checked = !m_sortOrder.isAscending;
    }
    return validateAction(id);
}

bool PaneController::validateAction(const QString& id) const
{
    // Terms of the rules.
    const auto writable = [](const PaneController& p) { return !p.m_isReadOnly; };
    const auto managed = [](const PaneController& p) { return p.isManaged(); };
    const auto files = [](const PaneController& p) { return p.filesAllowed(); };
    const auto results = [](const PaneController& p) { return p.isShowingSearchResults(); };
    const auto local = [](const PaneController& p) { return p.m_provider->isLocal(); };
    const auto selection = [](const PaneController& p) { return p.hasSelection(); };
    const auto noSelectedFolder = [](const PaneController& p) {
        for (const auto& item : p.selectedItems()) {
            if (item.isFolder())
                return false;
        }
        return true;
    };
    const auto receiver = [](const PaneController& p) {
        const PaneController* other = p.otherPane();
        return other && canReceiveTransfer(*other);
    };
    const auto hasSelectionURLs = [](const PaneController& p) {
        QStringList paths;
        for (const auto& item : p.selectedItems())
            paths.append(item.path);
        if (paths.isEmpty())
            paths.append(p.currentPath());
        for (const auto& path : std::as_const(paths)) {
            if (p.m_provider->url(path))
                return true;
        }
        return false;
    };
    const auto never = [](const PaneController&) { return false; };

    static const QHash<QString, Rule> rules = [&] {
        QHash<QString, Rule> table;
        // Navigation and viewing.
        table.insert(C::goBack, [](const PaneController& p) {
            return p.m_history.canGoBack() || p.isArchiveProvider() || p.m_loadingFolderPath.has_value() ||
                   p.isSearchBarVisible();
        });
        table.insert(C::goForward, [](const PaneController& p) { return p.m_history.canGoForward(); });
        table.insert(C::goToEnclosingFolder, [](const PaneController& p) {
            return p.enclosingFolderPath().has_value() || p.isArchiveProvider();
        });
        table.insert(C::showGoToFolder, [](const PaneController& p) { return p.canGoToFolder(); });
        table.insert(C::showSearch, [](const PaneController& p) { return p.canSearchSubfolders(); });
        table.insert(C::openInNewTab, [](const PaneController& p) { return p.isOneFolderSelected(); });
        table.insert(C::openSelection, [=](const PaneController& p) {
            return managed(p) ? p.isOneFolderSelected() : selection(p);
        });
        // Quick Look shows the preview of the selection.
        table.insert(C::toggleQuickLook,
                     [=](const PaneController& p) { return !managed(p) && selection(p); });
        table.insert(C::deselectAllItems, selection);
        const Rule hasRows = [](const PaneController& p) { return p.m_model->rowCount() > 0; };
        table.insert(C::invertSelection, hasRows);
        table.insert(C::selectAll, hasRows);
        table.insert(C::showQuickSelect, hasRows);

        // File commands.
        const Rule removeRule = [=](const PaneController& p) {
            return writable(p) && selection(p) && (!managed(p) || noSelectedFolder(p));
        };
        table.insert(C::moveToTrash, removeRule);
        table.insert(C::deleteImmediately, removeRule);
        const Rule duplicateRule = [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && !results(p) && selection(p);
        };
        table.insert(C::duplicate, duplicateRule);
        table.insert(C::changeCase, duplicateRule);
        table.insert(C::renameSelection, [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && selection(p);
        });
        table.insert(C::batchRename, [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && !results(p) && !p.items().isEmpty();
        });
        table.insert(C::newFolder,
                     [=](const PaneController& p) { return writable(p) && !managed(p) && !results(p); });
        table.insert(C::newFile, [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && !results(p);
        });
        table.insert(C::newFromTemplate, [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && !p.isTaggedItemsRoot() &&
                   !p.isFileSearchRunning();
        });
        const Rule localSelection = [=](const PaneController& p) { return local(p) && selection(p); };
        table.insert(C::saveAsTemplate, localSelection);
        table.insert(C::makeAlias, localSelection);
        table.insert(C::makeSymbolicLink, localSelection);
        table.insert(C::copy, localSelection);
        table.insert(C::showTemplatesFolder, [](const PaneController&) { return true; });
        const Rule pasteRule = [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && !results(p) && p.pasteboardHasFileURLs &&
                   p.pasteboardHasFileURLs();
        };
        table.insert(C::paste, pasteRule);
        table.insert(C::moveItemsHere, pasteRule);
        table.insert(C::showInFinder,
                     [=](const PaneController& p) { return local(p) && (!results(p) || selection(p)); });
        table.insert(C::copyPath,
                     [=](const PaneController& p) { return results(p) || managed(p) ? selection(p) : true; });
        table.insert(C::copyName, [=](const PaneController& p) { return managed(p) ? selection(p) : true; });
        table.insert(C::copyURL, [=](const PaneController& p) { return !local(p) && hasSelectionURLs(p); });
        const auto terminal = [=](const PaneController& p) {
            return p.canOpenInTerminal ? p.canOpenInTerminal() : local(p);
        };
        table.insert(C::openInTerminal,
                     [=](const PaneController& p) { return terminal(p) && (!results(p) || selection(p)); });
        table.insert(C::addToSidebar, [](const PaneController& p) {
            return !PaneMenuQueries::sidebarFavoritesForSelection(*p.m_provider, p.selectedItems(),
                                                                  p.currentPath(), SavedServerStore::shared())
                        .isEmpty();
        });
        // Sharing hands the files to the mail composer: without xdg-email there is nothing to share with.
        table.insert(C::shareSelection, [=](const PaneController& p) {
            return local(p) && !managed(p) && selection(p) && EmailShare::program().has_value();
        });
        table.insert(C::copyChecksum, [](const PaneController& p) {
            return !PaneMenuQueries::filesForChecksum(*p.m_provider, p.selectedItems()).isEmpty();
        });
        table.insert(C::ejectVolume, [](const PaneController& p) {
            return PaneMenuQueries::isServer(*p.m_provider) ||
                   PaneMenuQueries::currentVolume(*p.m_provider, p.selectedItems(), p.currentPath());
        });
        const auto cloudItems = [](const PaneController& p) {
            static const auto backend = CloudFileBackend::system();
            return CloudFiles::cloudItems(*backend, p.m_provider->isLocal(), p.selectedItems());
        };
        table.insert(C::downloadCloudItems,
                     [=](const PaneController& p) { return CloudFiles::canDownload(cloudItems(p)); });
        table.insert(C::removeCloudDownloads,
                     [=](const PaneController& p) { return CloudFiles::canRemoveDownloads(cloudItems(p)); });

        // Transfers between the panes.
        table.insert(C::copyToOtherPane, [=](const PaneController& p) {
            return !managed(p) && files(p) && selection(p) && receiver(p);
        });
        table.insert(C::moveToOtherPane, [=](const PaneController& p) {
            return writable(p) && !managed(p) && files(p) && selection(p) && receiver(p);
        });

        // Archives and audio CDs.
        const Rule compressRule = [=](const PaneController& p) {
            return writable(p) && !managed(p) && local(p) && !results(p) && selection(p);
        };
        table.insert(C::compress, compressRule);
        table.insert(C::compressAs, compressRule);
        for (const auto& id :
             {C::extractHere, C::extractToOtherPane, C::importAudioCD, C::importAudioCDTrack})
            table.insert(id, never);

        // Git and containers: nothing performs them, and no Git status or container is known to a pane.
        // Restoring deleted files and the other server commands are enabled by the command set that performs
        // them; without it they stay off.
        for (const auto& id :
             {C::copyWebURL,         C::openInBrowser,        C::copyDownloadLink,     C::upload,
              C::requestFiles,       C::restoreDeletedFiles,  C::downloadSelection,    C::commitGitChanges,
              C::pullGitChanges,     C::pushGitCommits,       C::resolveGitConflicts,  C::showGitRepository,
              C::startContainers,    C::stopContainers,       C::restartContainers,    C::showContainerLogs,
              C::openShellInContainer, C::openDockerDesktop})
            table.insert(id, never);
        return table;
    }();

    if (id.isEmpty())
        return true;
    if (fileCommandEnabled)
        if (const auto enabled = fileCommandEnabled(id))
            return *enabled;
    const auto rule = rules.constFind(id);
    return rule == rules.constEnd() || (*rule)(*this);
}

} // namespace Pallesk
