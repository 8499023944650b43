/*
 * Lays out the sidebar, the dual pane and the inspector in one splitter and passes events between
 * them. Choices in the sidebar and the space map arrive through callbacks and become calls on the
 * dual pane, whose changes of connection and inspected pane flow back to the sidebar and
 * inspector. The splitter's sizes are the record of what is collapsed, so code that changes them
 * also saves them, and changes that may affect the inspector are followed by
 * inspectorCollapseChanged. Commands are either handled here or handed to a responder found by
 * supplementalTarget.
 */
#include "BrowserSplitViewController.h"

#include "CommandRouter.h"
#include "ConnectToServerViewController.h"
#include "Defaults.h"
#include "DualPaneViewController.h"
#include "FileSortOrder.h"
#include "InspectorPanelViewController.h"
#include "MainThread.h"
#include "PaneCommands.h"
#include "PaneController.h"
#include "PaneProgressView.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "SavedServerStore.h"
#include "ServerPaneConnector.h"
#include "SidebarViewController.h"
#include "SpaceMapViewController.h"
#include "WindowCommands.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QSplitter>

#include <algorithm>
#include <memory>

namespace Pallesk {

namespace {

const QString splitAutosaveKey = QStringLiteral("BrowserSplit");

namespace Ids {
using PaneCommands::showInspector;
using WindowCommands::connectToSavedServer;
using WindowCommands::connectToSavedServerFolder;
using WindowCommands::connectToServer;
using WindowCommands::duplicateSavedServer;
using WindowCommands::editSavedServer;
using WindowCommands::toggleInspector;
using WindowCommands::toggleSidebar;
using WindowCommands::toggleSpaceMap;
using WindowCommands::toggleTransferDetails;
} // namespace Ids

// The window's own commands. The terminal toggle joins them with the terminal.
const QStringList& windowCommands()
{
    // An id listed here is handled by performCommand itself and is never offered to another
    // responder, so a new entry needs its own branch there.
    static const QStringList ids{Ids::showInspector,
                                 Ids::toggleInspector,
                                 Ids::toggleSidebar,
                                 Ids::toggleSpaceMap,
                                 Ids::toggleTransferDetails,
                                 Ids::connectToSavedServer,
                                 Ids::connectToSavedServerFolder,
                                 Ids::connectToServer,
                                 Ids::editSavedServer,
                                 Ids::duplicateSavedServer};
    return ids;
}

// Absent when the command carries something other than a server's id, or when the store no longer
// has that server; the callers then do nothing.
std::optional<SavedServer> savedServerOf(const Command& command)
{
    if (command.representedObject.metaType() != QMetaType::fromType<QUuid>())
        return std::nullopt;
    return SavedServerStore::shared().server(command.representedObject.toUuid());
}

// One slot for the whole process, shared by all windows. It stays empty until setDockerBrowser
// fills it, so it has to be tested before it is called.
BrowserSplitViewController::DockerBrowser& dockerBrowser()
{
    static BrowserSplitViewController::DockerBrowser browser;
    return browser;
}

} // namespace

BrowserSplitViewController::BrowserSplitViewController(QWidget* parent)
    : QWidget(parent), m_sidebar(new SidebarViewController), m_dualPane(new DualPaneViewController),
      m_inspector(new InspectorPanelViewController), m_splitView(new QSplitter(Qt::Horizontal, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);

    installCallbacks();

    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    m_splitView->setHandleWidth(1);
    // This order fixes the indexes used with sizes() throughout: 0 is the sidebar, 1 the dual
    // pane, 2 the inspector. The splitter also becomes the parent of the three widgets, which were
    // created without one.
    m_splitView->addWidget(m_sidebar);
    m_splitView->addWidget(m_dualPane);
    m_splitView->addWidget(m_inspector);
    // Resizing the window changes the dual pane first; sidebar and inspector keep their widths.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setStretchFactor(2, 0);
    m_splitView->setCollapsible(0, true);
    m_splitView->setCollapsible(1, false);
    m_splitView->setCollapsible(2, true);
    // The layout for when nothing is saved, with the inspector closed. A saved state replaces it
    // below.
    m_splitView->setSizes({200, 980, 0});
    if (const auto saved = Defaults::standard().data(splitAutosaveKey))
        m_splitView->restoreState(*saved);
    // Remembered so that toggleSidebar can bring this width back. If the sidebar was restored
    // collapsed, its size is 0 and the member keeps its initial value.
    if (!isSidebarCollapsed())
        m_sidebarWidth = m_splitView->sizes().value(0);

    // The splitter sends this signal when a handle is dragged, not for setSizes, which is why the
    // methods that set sizes save the position themselves.
    connect(m_splitView, &QSplitter::splitterMoved, this, [this] {
        if (!isSidebarCollapsed())
            m_sidebarWidth = m_splitView->sizes().value(0);
        saveSplitPosition();
        inspectorCollapseChanged();
    });
    // Brings the inspector's isShown in line with the layout just restored.
    inspectorCollapseChanged();
}

void BrowserSplitViewController::installCallbacks()
{
    // The callbacks are held by the child views, so each one tests this guarded pointer before it
    // touches the controller.
    const QPointer<BrowserSplitViewController> self(this);
    m_sidebar->onSelectLocation = [self](const QString& path) {
        if (self)
            self->m_dualPane->showLocalFolder(path);
    };
    m_sidebar->onSelectServer = [self](const SavedServer& server) {
        if (self)
            self->openSavedServer(server, std::nullopt);
    };
    m_sidebar->onSelectServerFolder = [self](const SavedServer& server, const QString& path) {
        if (self)
            self->openSavedServer(server, path);
    };
    m_sidebar->onSelectTag = [self](const FileTag& tag) {
        if (self)
            self->m_dualPane->showTag(tag);
    };
    m_sidebar->onSelectDocker = [self](const QString& path) {
        // Without a registered browser, choosing the entry does nothing.
        if (self && dockerBrowser())
            dockerBrowser()(*self, path);
    };
    m_sidebar->onDisconnectServer = [self](const SavedServer& server) {
        if (self)
            self->m_dualPane->disconnectServer(server.providerID());
    };
    m_dualPane->onConnectionsChange = [self] {
        if (!self)
            return;
        const auto ids = self->m_dualPane->connectedServerProviderIDs();
        self->m_sidebar->connectedServerProviderIDs = ids;
        // The sidebar's ids are refreshed each time, but its sections are rebuilt only when the
        // connections differ from those last shown.
        if (ids != self->m_shownConnections) {
            self->m_shownConnections = ids;
            self->m_sidebar->reloadSections();
        }
    };
    m_dualPane->onInspectionChange = [self](PaneViewController* pane) {
        if (self)
            self->m_inspector->inspect(pane);
    };
    auto* spaceMap = m_inspector->spaceMapViewController();
    spaceMap->onSelect = [self](const QString& path) {
        if (self)
            self->m_dualPane->activePane()->selectItem(path);
    };
    spaceMap->onOpen = [self](const QString& path) {
        if (self)
            self->m_dualPane->activePane()->navigate(path, NavigationIntent::visit());
    };
    spaceMap->onFolderSizesChange = [self](const QHash<QString, qint64>& sizes) {
        if (self)
            self->measuredFolderSizesChanged(sizes);
    };
}

void BrowserSplitViewController::setDockerBrowser(DockerBrowser browser)
{
    dockerBrowser() = std::move(browser);
}

// MARK: Sidebar

bool BrowserSplitViewController::isSidebarCollapsed() const
{
    // The splitter collapses a view by giving it no width while the widget itself stays unhidden,
    // so both states have to be tested.
    return m_sidebar->isHidden() || m_splitView->sizes().value(0) == 0;
}

// Width moves between the sidebar and the dual pane, and the inspector is left alone. With a
// remembered width of 200 inside the limits, sizes of 0, 1180, 0 become 200, 980, 0, and the next
// call turns them back.
void BrowserSplitViewController::toggleSidebar()
{
    auto sizes = m_splitView->sizes();
    if (isSidebarCollapsed()) {
        const int width = std::clamp(m_sidebarWidth, sidebarMinimumWidth, sidebarMaximumWidth);
        // Kept at 0 or more for a window narrower than the sidebar.
        sizes[1] = std::max(0, sizes[1] - width);
        sizes[0] = width;
        // Shown before the sizes are set, since the splitter gives a hidden widget no room.
        m_sidebar->show();
    } else {
        // Noted before the size is cleared, as this is what the next opening restores.
        m_sidebarWidth = sizes[0];
        sizes[1] += sizes[0];
        sizes[0] = 0;
    }
    m_splitView->setSizes(sizes);
    saveSplitPosition();
}

// MARK: Inspector

bool BrowserSplitViewController::isInspectorCollapsed() const
{
    return m_inspector->isHidden() || m_splitView->sizes().value(2) == 0;
}

// Can be called when the state is already as wanted: an open inspector keeps the width the user
// gave it. Opening takes at least 280 from the dual pane, so with a minimum no larger than that,
// 200, 980, 0 becomes 200, 700, 280.
void BrowserSplitViewController::setInspectorCollapsed(bool collapsed)
{
    auto sizes = m_splitView->sizes();
    if (collapsed) {
        sizes[1] += sizes[2];
        sizes[2] = 0;
    } else if (sizes[2] == 0) {
        const int width = std::max(inspectorMinimumWidth, 280);
        sizes[1] = std::max(0, sizes[1] - width);
        sizes[2] = width;
    }
    m_splitView->setSizes(sizes);
    // Open or closed, the inspector comes back so at the next launch.
    saveSplitPosition();
    // Has to follow setSizes, because it works out the state from the splitter's sizes.
    inspectorCollapseChanged();
}

// Compares the layout with the state last recorded and acts only when they differ, so the many
// calls during a drag cost little. Hiding stops the space map's measuring; showing inspects the
// current pane again.
void BrowserSplitViewController::inspectorCollapseChanged()
{
    const bool shown = !isInspectorCollapsed();
    if (shown == m_inspector->isShown)
        return;
    // Updated before inspect is called, so the panel already counts as shown by then.
    m_inspector->isShown = shown;
    if (!shown)
        m_inspector->spaceMapViewController()->stopMeasuring();
    else if (auto* pane = m_inspector->inspectedPane())
        m_inspector->inspect(pane);
}

bool BrowserSplitViewController::isShowingTransferDetails() const
{
    // The mode outlives closing the inspector, so the mode alone does not tell whether the details
    // can be seen.
    return m_inspector->mode() == InspectorPanelViewController::Mode::transfers && !isInspectorCollapsed();
}

bool BrowserSplitViewController::isShowingSpaceMap() const
{
    return m_inspector->mode() == InspectorPanelViewController::Mode::spaceMap && !isInspectorCollapsed();
}

void BrowserSplitViewController::showInspector()
{
    // The mode is set before the panel opens, so that the inspection started by opening it already
    // meets the right mode.
    m_inspector->setMode(InspectorPanelViewController::Mode::info);
    setInspectorCollapsed(false);
}

// Leaving the map returns to the info mode and keeps the inspector open. The pane's sort order is
// not put back.
void BrowserSplitViewController::toggleSpaceMap()
{
    // False when the map is the chosen mode but the inspector is closed, so the command then opens
    // the map again instead of leaving it.
    if (isShowingSpaceMap()) {
        m_inspector->setMode(InspectorPanelViewController::Mode::info);
    } else {
        // Largest first, whatever the pane's view mode.
        m_dualPane->activePane()->applySortOrder(FileSortOrder{FileSortField::size, false});
        m_inspector->setMode(InspectorPanelViewController::Mode::spaceMap);
    }
    setInspectorCollapsed(false);
}

void BrowserSplitViewController::toggleTransferDetails()
{
    if (isShowingTransferDetails()) {
        m_inspector->setMode(InspectorPanelViewController::Mode::info);
        // The details were visible, so the inspector is open already and needs no resizing.
        return;
    }
    m_inspector->setMode(InspectorPanelViewController::Mode::transfers);
    setInspectorCollapsed(false);
}

// Only one pane shows measured sizes at a time. When the active pane has changed since the last
// report, the earlier pane's sizes are cleared first, or they would stay there out of date.
void BrowserSplitViewController::measuredFolderSizesChanged(const QHash<QString, qint64>& sizes)
{
    auto* active = m_dualPane->activePane();
    if (m_paneShowingMeasuredSizes && m_paneShowingMeasuredSizes != active)
        m_paneShowingMeasuredSizes->setMeasuredFolderSizes({});
    active->setMeasuredFolderSizes(sizes);
    // An empty report has just cleared the active pane, so no pane is left to clean up later.
    m_paneShowingMeasuredSizes = sizes.isEmpty() ? nullptr : active;
}

void BrowserSplitViewController::saveSplitPosition()
{
    // The key is the same for each window, so the one that changed last decides the next launch's
    // layout.
    Defaults::standard().setData(splitAutosaveKey, m_splitView->saveState());
}

// MARK: Saved servers

void BrowserSplitViewController::openSavedServer(const SavedServer& server,
                                                 const std::optional<QString>& folder)
{
    // Tries three ways in turn: the active pane if it already shows this server, then the live
    // connection of the other pane, and last a new connection for the active pane. Servers are
    // matched by provider id, so a pane that has moved to another folder of the server still
    // matches.
    auto* active = m_dualPane->activePane();
    const QString identity = server.providerID();
    if (active->provider() && active->provider()->id() == identity) {
        // Shown already: the folder, if any, and the pane takes the focus. A connection that ended is made
        // anew by the navigation (the pane's reconnecting), so choosing the server again always answers.
        // While a folder of it loads, choosing the server goes to its start, which ends that listing.
        const auto& pane = active->controller();
        if (folder)
            active->navigate(*folder, NavigationIntent::visit());
        else if (active->provider()->hasEndedConnection())
            active->navigate(active->history().currentPath, NavigationIntent::reload());
        else if (pane.loadingFolderPath() && pane.loadingFolderPath() != active->provider()->homePath())
            active->navigate(active->provider()->homePath(), NavigationIntent::visit());
        m_dualPane->focusActivePane();
        return;
    }
    // The hook may be unset, and it may find no second pane; either way the search goes on to a
    // new connection.
    PaneViewController* other = active->findOtherPane ? active->findOtherPane() : nullptr;
    // A connection that has ended is not shared, since the active pane would take over a dead
    // provider. It gets a new one instead.
    if (other && other->provider() && other->provider()->id() == identity &&
        !other->provider()->hasEndedConnection()) {
        // Reuses the provider already connected, and goes to its home folder when none was asked
        // for.
        m_dualPane->showLocation(other->provider(), folder.value_or(other->provider()->homePath()));
        return;
    }
    connectPane(server, active, folder);
}

void BrowserSplitViewController::connectPane(const SavedServer& server, PaneViewController* pane,
                                             const std::optional<QString>& folder)
{
    // Connecting takes time, in which the window or the pane may be closed, so both are held by
    // guarded pointers and tested when the result arrives.
    const QPointer<BrowserSplitViewController> self(this);
    const QPointer<PaneViewController> target(pane);
    ServerPaneConnector::connect(
        server, {target}, true, window(), this, [self, target, folder](const ServerConnection& connected) {
            if (!self || !target)
                return;
            // Without a requested folder, the pane opens at the path the connection reports.
            target->openLocation(connected.provider, folder.value_or(connected.path));
            // The user may have moved to another pane in the meantime; the focus is then left
            // where it is.
            if (target == self->m_dualPane->activePane())
                self->m_dualPane->focusActivePane();
        });
}

void BrowserSplitViewController::presentConnectToServer()
{
    auto* sheet = new ConnectToServerViewController(std::nullopt, window());
    const QPointer<BrowserSplitViewController> self(this);
    sheet->onConnect = [self](const ServerConnection& connection) {
        if (!self)
            return;
        self->m_dualPane->showLocation(connection.provider, connection.path);
    };
    sheet->present();
}

// MARK: Commands

Responder* BrowserSplitViewController::supplementalTarget(const QString& id) const
{
    // Asked from the inside out, so the pane's own answer wins over the tabs' and the dual pane's.
    for (Responder* candidate :
         std::initializer_list<Responder*>{m_dualPane->activePane(), m_dualPane->activeTabs(), m_dualPane}) {
        if (candidate && candidate->respondsToCommand(id))
            return candidate;
    }
    // The other links of the active pane's chain (its terminal), as if the focus were in its file view.
    auto* pane = m_dualPane->activePane();
    // A link in the chain may itself ask this controller about the command. The flag makes that
    // inner call answer null here, where it would otherwise walk the chain again without end.
    if (!pane || m_isResolvingPaneChain)
        return nullptr;
    // Puts the flag back on each way out, including the returns from inside the loop.
    const QScopedValueRollback resolving(m_isResolvingPaneChain, true);
    for (Responder* link : CommandRouter::shared().chain(pane->currentFileView())) {
        // The chain from the file view passes through this controller too. Stopping here keeps it
        // from asking itself, and the links beyond it are not its to answer for.
        if (link == this)
            break;
        if (link->respondsToCommand(id))
            return link;
    }
    return nullptr;
}

bool BrowserSplitViewController::respondsToCommand(const QString& id) const
{
    // performCommand and validateCommand look in the same two places, so a command accepted here
    // finds the same kind of handler there.
    return windowCommands().contains(id) || supplementalTarget(id);
}

void BrowserSplitViewController::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const QString& id = command.id;
    if (!windowCommands().contains(id)) {
        // The target is looked up again because the active pane may have changed since the command
        // was validated.
        if (auto* target = supplementalTarget(id))
            target->performCommand(command);
        return;
    }
    if (id == Ids::showInspector)
        showInspector();
    else if (id == Ids::toggleInspector)
        setInspectorCollapsed(!isInspectorCollapsed());
    else if (id == Ids::toggleSidebar)
        toggleSidebar();
    else if (id == Ids::toggleSpaceMap)
        toggleSpaceMap();
    else if (id == Ids::toggleTransferDetails)
        toggleTransferDetails();
    else if (id == Ids::connectToServer)
        presentConnectToServer();
    else if (id == Ids::editSavedServer) {
        // The stored server is read when the command runs, so the sheet starts from its current
        // settings.
        if (const auto server = savedServerOf(command))
            (new ConnectToServerViewController(*server, window()))->present();
    } else if (id == Ids::duplicateSavedServer) {
        if (const auto server = savedServerOf(command))
            ConnectToServerViewController::duplicating(*server, window())->present();
    } else if (id == Ids::connectToSavedServer) {
        if (const auto server = savedServerOf(command))
            openSavedServer(*server, std::nullopt);
    } else if (id == Ids::connectToSavedServerFolder) {
        // The command may carry any value. Only a favorite that stands for a folder on a server
        // goes on; other kinds are ignored.
        if (!command.representedObject.canConvert<SidebarFavorite>())
            return;
        const auto favorite = command.representedObject.value<SidebarFavorite>();
        if (favorite.kind() != SidebarFavorite::Kind::serverFolder)
            return;
        // The favorite holds just the server's id, so a server that is gone from the store opens
        // nothing.
        if (const auto server = SavedServerStore::shared().server(favorite.serverID()))
            openSavedServer(*server, favorite.path());
    }
}

// Besides telling whether the command is enabled, this may rewrite the item's title.
bool BrowserSplitViewController::validateCommand(CommandItem& item)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    const QString& id = item.id;
    if (!windowCommands().contains(id)) {
        if (auto* target = supplementalTarget(id))
            return target->validateCommand(item);
        // No responder takes the command, so its item is disabled.
        return false;
    }
    // Only menu items change their wording with the state; items of other kinds keep their titles.
    const bool isMenuItem = item.kind == CommandItem::Kind::menuItem;
    if (id == Ids::toggleTransferDetails && isMenuItem)
        item.title = isShowingTransferDetails() ? QStringLiteral("Hide Transfer Details")
                                                : QStringLiteral("Show Transfer Details");
    if (id == Ids::toggleSpaceMap && isMenuItem)
        item.title =
            isShowingSpaceMap() ? QStringLiteral("Hide Space Map") : QStringLiteral("Show Space Map");
    // The window's own commands are enabled in each state, even those that need a server, which
    // performCommand checks itself.
    return true;
}

} // namespace Pallesk
