/*
 * Turns the tabs of both sides into saved locations and back, for the next start and for named
 * workspaces. Saving runs from tabsState through paneLocation for each pane; restoring runs
 * through makePane, after which ServerPaneConnector connects the tabs that belong to servers. A
 * tab whose server or tag cannot be shown yet waits at a local placeholder folder, and its real
 * place is remembered in m_keptPlaces. Saving consults that map first, so a tab still waiting is
 * not saved as the placeholder. The split position is stored separately, each time the handle
 * moves.
 */
#include "DualPaneSavedState.h"

#include "ArchiveModules.h"
#include "CenteringSplitView.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "LocalFileSystemProvider.h"
#include "PaneController.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneTerminal.h"
#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"
#include "SavedServerStore.h"
#include "ServerPaneConnector.h"
#include "Sheets.h"
#include "StandardLocation.h"
#include "TaggedItemsProvider.h"
#include "WorkspaceNameDialog.h"
#include "WorkspaceStore.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace Pallesk {

namespace {

const QString splitAutosaveKey = QStringLiteral("DualPane");

// A kept place as a tab saves it: the terminal and hidden files are the pane's own, saved with its tab.
PaneLocation withoutPaneSettings(PaneLocation location)
{
    location.terminalHeight.reset();
    location.showsHiddenFiles.reset();
    return location;
}

} // namespace

DualPaneSavedState::DualPaneSavedState(DualPaneViewController& dualPane) : m_dualPane(dualPane) {}

QString DualPaneSavedState::fallbackFolder(PaneSide side)
{
    // The right side starts in the desktop's download folder, the one Go › Downloads opens, where the home
    // has one (a new account may not: the side then starts at home, with nothing to report).
    const auto folders = StandardLocation::Folders::standard();
    if (side == PaneSide::left || folders.downloads.isEmpty() ||
        !PaneController::isLocalDirectory(folders.downloads))
        return folders.home;
    return folders.downloads;
}

// Restoring

PaneTabsViewController* DualPaneSavedState::makeTabs(PaneSide side)
{
    // Without a stored state the side starts with one local list tab at the fallback folder, so it
    // is never empty on the first start.
    const QString fallback = fallbackFolder(side);
    QList<PaneViewController*> panes;
    qint64 selected = 0;
    if (const auto state = loadTabsState(side)) {
        for (const auto& location : state->tabs) {
            auto* pane = makePane(location, fallback);
            if (location.showsHiddenFiles)
                pane->setShowsHiddenFiles(*location.showsHiddenFiles);
            panes.append(pane);
        }
        selected = state->selectedIndex;
    } else {
        panes.append(
            new PaneViewController(LocalFileSystemProvider::thisComputer(), fallback, FileViewMode::list));
    }
    return new PaneTabsViewController(panes, selected, &m_dualPane);
}

// Picks the pane by what the location names. A tag with a provider opens its items directly. A tag
// without one, or a saved server, gets a local pane at the fallback folder and a kept place.
// Anything else is a local folder, or the nearest one that still exists. A location without a view
// mode opens as a list.
PaneViewController* DualPaneSavedState::makePane(const PaneLocation& location, const QString& fallbackFolder)
{
    const FileViewMode mode = location.viewMode.value_or(FileViewMode::list);
    if (location.tagName) {
        if (auto provider = PaneController::taggedItemsProvider(FileTag{*location.tagName}))
            return new PaneViewController(provider, PaneController::taggedItemsRootPath, mode);
    }
    if (location.tagName || location.savedServerID) {
        // Saved servers are shown by providers of their own, connected after the window appears; the tab
        // waits at the fallback folder meanwhile, and so does a tag's tab while no folder index runs.
        auto* pane = new PaneViewController(LocalFileSystemProvider::thisComputer(), fallbackFolder, mode);
        if (!location.tagName)
            pane->terminalHeightToRestore = location.terminalHeight;
        // The path is read back from the pane rather than taken from fallbackFolder, because
        // paneLocation later compares the pane's current path with exactly this value.
        keepPlace(pane, location, pane->history().currentPath);
        return pane;
    }
    auto* pane = new PaneViewController(LocalFileSystemProvider::thisComputer(),
                                        PaneController::nearestExistingFolder(location.path), mode);
    pane->terminalHeightToRestore = location.terminalHeight;
    return pane;
}

// The map is keyed by the pane's address, so the entry must go when the pane is destroyed;
// otherwise a later pane at the same address could inherit a foreign place.
void DualPaneSavedState::keepPlace(PaneViewController* pane, const PaneLocation& location,
                                   const QString& placeholderPath)
{
    m_keptPlaces.insert(pane, KeptPlace{location, placeholderPath});
    QObject::connect(pane, &QObject::destroyed, &m_dualPane, [this, pane] { m_keptPlaces.remove(pane); });
}

void DualPaneSavedState::connectRestoredServers()
{
    for (auto* tabs : {m_dualPane.leftTabs(), m_dualPane.rightTabs()}) {
        const auto state = loadTabsState(m_dualPane.side(tabs));
        // Locations and panes are paired by position, so a side whose stored tab count differs
        // from its open tabs is skipped rather than matched wrongly.
        if (state && state->tabs.size() == tabs->panes().size())
            ServerPaneConnector::restoreTabs(tabs->panes(), state->tabs, {}, m_dualPane.window(),
                                             &m_dualPane);
    }
}

void DualPaneSavedState::restoreSplitPosition()
{
    auto* splitView = m_dualPane.splitView();
    // The stored position is applied before the signal is connected, so only later moves of the
    // handle are written back. With nothing stored the splitter keeps its own sizes.
    if (const auto saved = Defaults::standard().data(splitAutosaveKey))
        splitView->restoreState(*saved);
    QObject::connect(splitView, &QSplitter::splitterMoved, &m_dualPane, [this] { saveSplitPosition(); });
}

void DualPaneSavedState::saveSplitPosition()
{
    Defaults::standard().setData(splitAutosaveKey, m_dualPane.splitView()->saveState());
}

// Saving

std::optional<PaneLocation> DualPaneSavedState::paneLocation(PaneViewController* pane) const
{
    const auto& provider = pane->provider();
    if (!provider)
        return std::nullopt;
    const QString& path = pane->history().currentPath;
    if (const auto kept = m_keptPlaces.constFind(pane); kept != m_keptPlaces.constEnd()) {
        // Both conditions must hold. Once the user has gone to another folder or the server has
        // connected, the pane's real place counts again.
        if (provider->isLocal() && path == kept->placeholderPath) {
            return withoutPaneSettings(kept->location);
        }
    }
    if (const auto* tagged = dynamic_cast<const TaggedItemsProvider*>(provider.get());
        tagged && path == PaneController::taggedItemsRootPath) {
        PaneLocation location;
        location.path = path;
        location.tagName = tagged->tag().name;
        location.viewMode = pane->viewMode();
        return location;
    }
    if (provider->isLocal()) {
        PaneLocation location;
        location.path = path;
        location.viewMode = pane->viewMode();
        return location;
    }
    if (const auto folder = ArchiveModules::containingFolderOf(*provider)) {
        // An archive tab is saved as the folder that holds the archive.
        PaneLocation location;
        location.path = *folder;
        location.viewMode = pane->viewMode();
        return location;
    }
    if (const auto server = SavedServerStore::shared().serverForProviderID(provider->id())) {
        PaneLocation location;
        location.path = path;
        location.savedServerID = server->id;
        location.viewMode = pane->viewMode();
        return location;
    }
    return std::nullopt;
}

// Collects the side's tabs in order and leaves out those without a place to save. No state at all
// is returned when none is left, so callers never get an empty one.
std::optional<PaneTabsState> DualPaneSavedState::tabsState(PaneTabsViewController* tabs) const
{
    PaneTabsState state;
    for (auto* pane : tabs->panes()) {
        auto location = paneLocation(pane);
        if (!location)
            continue;
        // A terminal that is not shown keeps the height still waiting to be restored, so saving
        // before the restore does not lose it.
        if (PaneTerminal::isShown(*pane))
            location->terminalHeight = pane->tabContentView()->terminalHeight();
        else
            location->terminalHeight = pane->terminalHeightToRestore;
        location->showsHiddenFiles = pane->showsHiddenFiles();
        // The index counts saved tabs, not open ones, so it is taken before the append. If the
        // first of three tabs cannot be saved and the second is selected, the index is 0.
        if (pane == tabs->selectedPane())
            state.selectedIndex = state.tabs.size();
        state.tabs.append(std::move(*location));
    }
    if (state.tabs.isEmpty())
        return std::nullopt;
    return state;
}

void DualPaneSavedState::saveTabsState(PaneTabsViewController* tabs)
{
    // A kept place stays kept only while the tab still stands where it waited.
    for (auto* pane : tabs->panes()) {
        const auto kept = m_keptPlaces.constFind(pane);
        if (kept != m_keptPlaces.constEnd() && (!pane->provider() || !pane->provider()->isLocal() ||
                                                pane->history().currentPath != kept->placeholderPath))
            m_keptPlaces.remove(pane);
    }
    // When no tab can be saved nothing is written, and the state stored earlier for this side
    // stays.
    if (const auto state = tabsState(tabs))
        Pallesk::saveTabsState(*state, m_dualPane.side(tabs));
}

// Workspaces

void DualPaneSavedState::saveWorkspace()
{
    QWidget* shownIn = m_dualPane.window();
    if (!shownIn || shownIn == &m_dualPane) {
        QApplication::beep();
        return;
    }
    // Both sides are captured before the name is asked for, so the workspace holds the tabs as
    // they were when the command was given. If either side has nothing to save, it beeps and no
    // dialog opens.
    const auto left = tabsState(m_dualPane.leftTabs());
    const auto right = tabsState(m_dualPane.rightTabs());
    if (!left || !right) {
        QApplication::beep();
        return;
    }
    // The suggested name counts on from the number of workspaces: with 2 stored it is “Workspace
    // 3”. That name may already be in use, which confirmReplaceWorkspace deals with.
    auto* dialog = new WorkspaceNameDialog(
        QStringLiteral("Workspace %1").arg(WorkspaceStore::shared().workspaces().size() + 1), shownIn);
    const QPointer<DualPaneViewController> self(&m_dualPane);
    const QPointer<WorkspaceNameDialog> asked(dialog);
    Sheets::beginSheet(shownIn, dialog, [this, self, asked, left, right](int result) {
        if (result != QDialog::Accepted || !self || !asked)
            return;
        const QString name = asked->trimmedName();
        if (name.isEmpty())
            return;
        confirmReplaceWorkspace(Workspace{QUuid::createUuid(), name, *left, *right});
    });
}

// A name not yet in the store is saved at once; a name already there needs the user's consent
// first. The callback has its own copy of the workspace and uses nothing of this object, so it can
// run after the dual pane is gone.
void DualPaneSavedState::confirmReplaceWorkspace(const Workspace& workspace)
{
    auto& store = WorkspaceStore::shared();
    if (!store.workspace(workspace.name)) {
        store.save(workspace);
        return;
    }
    Sheets::Alert alert;
    alert.messageText = QStringLiteral("Replace the workspace “%1”?").arg(workspace.name);
    alert.informativeText = QStringLiteral("It will open these tabs instead of the ones saved before.");
    alert.buttons = {QStringLiteral("Replace"), QStringLiteral("Cancel")};
    Sheets::showAlert(m_dualPane.window(), alert, [workspace](int button) {
        if (button == 0)
            WorkspaceStore::shared().save(workspace);
    });
}

void DualPaneSavedState::openWorkspace(const QUuid& id)
{
    const auto workspace = WorkspaceStore::shared().workspace(id);
    if (!workspace)
        return;
    // The tabs' servers connect anew where the panes' connections ended.
    auto connected = m_dualPane.connectedServerProviders();
    connected.removeIf([](const FileSystemProviderPtr& provider) { return provider->hasEndedConnection(); });
    replaceTabs(m_dualPane.leftTabs(), workspace->left, PaneSide::left, connected);
    replaceTabs(m_dualPane.rightTabs(), workspace->right, PaneSide::right, connected);
    m_dualPane.activateTabs(m_dualPane.activeTabs());
    m_dualPane.focusActivePane();
}

// Builds all new panes first and leaves the side untouched if the state has no tabs. The new tabs
// are added behind the old ones and only then are the old ones removed, so the side is never
// without a tab.
void DualPaneSavedState::replaceTabs(PaneTabsViewController* tabs, const PaneTabsState& state, PaneSide side,
                                     const QList<FileSystemProviderPtr>& connectedProviders)
{
    const QString fallback = fallbackFolder(side);
    QList<PaneViewController*> panes;
    for (const auto& location : state.tabs) {
        auto* pane = makePane(location, fallback);
        if (location.showsHiddenFiles)
            pane->setShowsHiddenFiles(*location.showsHiddenFiles);
        panes.append(pane);
    }
    if (panes.isEmpty())
        return;
    const int oldCount = int(tabs->panes().size());
    for (auto* pane : panes)
        tabs->insertPane(pane, int(tabs->panes().size()), false);
    // A stored index outside the list is brought into range. With 3 old tabs, 2 new ones and a
    // stored index of 5, it becomes 1 and tab 4 is selected, the last of the new ones.
    const auto selected = std::clamp<qint64>(state.selectedIndex, 0, panes.size() - 1);
    tabs->selectTab(oldCount + int(selected), false);
    // Removing from the highest old index down keeps the remaining old indexes valid and leaves
    // the new tabs alone.
    for (int index = oldCount - 1; index >= 0; --index)
        PaneTabsViewController::discardPane(tabs->removePane(index));
    // panes and state.tabs have the same length and order here, one pane per location, so no count
    // check is needed as in connectRestoredServers.
    ServerPaneConnector::restoreTabs(panes, state.tabs, connectedProviders, m_dualPane.window(), &m_dualPane);
}

} // namespace Pallesk
