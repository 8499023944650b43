#include "DualPaneViewController.h"

#include "ActivePaneIndicatorView.h"
#include "ArchiveModules.h"
#include "CenteringSplitView.h"
#include "Defaults.h"
#include "Jobs.h"
#include "LocalFileSystemProvider.h"
#include "LocalFileUrl.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "PaneProgressView.h"
#include "PaneTabsStorage.h"
#include "PaneTabsViewController.h"
#include "PaneTerminal.h"
#include "PaneTerminalSplitView.h"
#include "PaneViewController.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnector.h"
#include "ServerPaneConnector.h"
#include "Sheets.h"
#include "StandardLocation.h"
#include "TaggedItemsProvider.h"
#include "WindowCommands.h"
#include "WorkspaceNameDialog.h"
#include "WorkspaceStore.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace Pallesk {

namespace {

const QString splitAutosaveKey = QStringLiteral("DualPane");

bool isLocalFolder(const QString& path)
{
    struct stat status {};
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void unwire(PaneViewController* pane)
{
    pane->onBecameActive = nullptr;
    pane->onSelectionChange = nullptr;
    pane->onLocationChange = nullptr;
    pane->onBrowse = nullptr;
    pane->findOtherPane = nullptr;
    pane->onOpenInNewTab = nullptr;
    pane->onDuplicateInOtherPane = nullptr;
    pane->onDisconnect = nullptr;
    pane->onTabAppearanceChange = nullptr;
    pane->onViewModeChange = nullptr;
    pane->onHiddenFilesChange = nullptr;
    pane->onTerminalChange = nullptr;
    pane->controller().reconnectEndedConnection = nullptr;
}

// Shows an alert as a sheet on window, or application-modally when there is none.
void showNotice(QWidget* window, const QString& message, const QString& informative)
{
    Sheets::Alert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.style = Sheets::Alert::Style::informational;
    Sheets::showAlert(window, alert);
}

} // namespace

DualPaneViewController::DualPaneViewController(QWidget* parent)
    : QWidget(parent), m_splitView(new CenteringSplitView(this))
{
    m_leftTabs = makeTabs(PaneSide::left);
    m_rightTabs = makeTabs(PaneSide::right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        configureTabs(tabs);
        tabs->setMinimumWidth(minimumSideWidth);
        m_splitView->addWidget(tabs);
    }
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 1);
    if (const auto saved = Defaults::standard().data(splitAutosaveKey))
        m_splitView->restoreState(*saved);
    connect(m_splitView, &QSplitter::splitterMoved, this, &DualPaneViewController::saveSplitPosition);
    connect(&ServerConnections::shared(), &ServerConnections::willDisconnect, this,
            &DualPaneViewController::leaveServer);

    updateTabBarVisibility();
    activateTabs(m_leftTabs);
}

DualPaneViewController::~DualPaneViewController()
{
    // The tab sets and their panes go first, while this object is whole, and call nothing back.
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        tabs->onAddPane = nullptr;
        tabs->onSelectedPaneChange = nullptr;
        tabs->onTabsChange = nullptr;
        for (auto* pane : tabs->panes())
            unwire(pane);
    }
    delete m_leftTabs;
    delete m_rightTabs;
}

PaneTabsViewController* DualPaneViewController::otherTabs(PaneTabsViewController* tabs) const
{
    return tabs == m_leftTabs ? m_rightTabs : m_leftTabs;
}

PaneViewController* DualPaneViewController::activePane() const
{
    return activeTabs()->selectedPane();
}

PaneSide DualPaneViewController::side(PaneTabsViewController* tabs) const
{
    return tabs == m_leftTabs ? PaneSide::left : PaneSide::right;
}

QString DualPaneViewController::fallbackFolder(PaneSide side)
{
    // The right side starts in the desktop's download folder, the one Go › Downloads opens, where the home
    // has one (a new account may not: the side then starts at home, with nothing to report).
    const auto folders = StandardLocation::Folders::standard();
    if (side == PaneSide::left || folders.downloads.isEmpty() ||
        !PaneController::isLocalDirectory(folders.downloads))
        return folders.home;
    return folders.downloads;
}

// MARK: Building

PaneTabsViewController* DualPaneViewController::makeTabs(PaneSide side)
{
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
    return new PaneTabsViewController(panes, selected, this);
}

PaneViewController* DualPaneViewController::makePane(const PaneLocation& location, const QString& fallbackFolder)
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
        keepPlace(pane, location, pane->history().currentPath);
        return pane;
    }
    auto* pane = new PaneViewController(LocalFileSystemProvider::thisComputer(),
                                        PaneController::nearestExistingFolder(location.path), mode);
    pane->terminalHeightToRestore = location.terminalHeight;
    return pane;
}

void DualPaneViewController::keepPlace(PaneViewController* pane, const PaneLocation& location,
                                       const QString& placeholderPath)
{
    m_keptPlaces.insert(pane, KeptPlace{location, placeholderPath});
    connect(pane, &QObject::destroyed, this, [this, pane] { m_keptPlaces.remove(pane); });
}

void DualPaneViewController::configureTabs(PaneTabsViewController* tabs)
{
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneTabsViewController> side(tabs);
    tabs->onAddPane = [self, side](PaneViewController* pane) {
        if (self && side)
            self->configurePane(pane, side);
    };
    tabs->onSelectedPaneChange = [self, side](PaneViewController*) {
        if (!self || !side)
            return;
        self->activateTabs(side);
        self->updateKeyViewLoop();
    };
    tabs->onTabsChange = [self, side] {
        if (!self || !side)
            return;
        self->saveTabsState(side);
        self->updateTabBarVisibility();
        if (self->onConnectionsChange)
            self->onConnectionsChange();
    };
    for (auto* pane : tabs->panes())
        configurePane(pane, tabs);
}

void DualPaneViewController::configurePane(PaneViewController* pane, PaneTabsViewController* tabs)
{
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneTabsViewController> side(tabs);
    const QPointer<PaneViewController> weakPane(pane);
    auto alive = [self, side, weakPane] { return self && side && weakPane; };

    pane->findOtherPane = [self, side]() -> PaneViewController* {
        if (!self || !side || self->isSinglePane())
            return nullptr;
        return self->otherTabs(side)->selectedPane();
    };
    pane->onBecameActive = [self, side, alive] {
        if (alive())
            self->activateTabs(side);
    };
    pane->onLocationChange = [self, side, alive] {
        if (!alive())
            return;
        side->updateTabBar();
        self->saveTabsState(side);
        if (self->onConnectionsChange)
            self->onConnectionsChange();
        if (side == self->activeTabs())
            self->updateWindowTitle();
    };
    pane->onBrowse = [self, weakPane, alive](const QString& fromPath, const QString& toPath) {
        if (alive() && weakPane == self->activePane())
            self->syncBrowsing(weakPane, fromPath, toPath);
    };
    pane->onTabAppearanceChange = [self, side, alive] {
        if (!alive())
            return;
        side->updateTabBar();
        if (side == self->activeTabs())
            self->updateWindowTitle();
    };
    pane->onDisconnect = [self, weakPane, alive] {
        if (alive())
            self->confirmDisconnect(weakPane->provider());
    };
    pane->onSelectionChange = [self, weakPane, alive] {
        if (alive() && weakPane == self->activePane() && self->onInspectionChange)
            self->onInspectionChange(weakPane);
    };
    pane->onOpenInNewTab = [side, alive](const FileSystemProviderPtr& provider, const QString& path) {
        if (alive())
            side->openTab(provider, path, true);
    };
    pane->onDuplicateInOtherPane = [self, side, weakPane, alive] {
        if (alive())
            self->duplicateInOtherPane(weakPane, side);
    };
    pane->onViewModeChange = [self, side, alive] {
        if (!alive())
            return;
        self->updateKeyViewLoop();
        self->saveTabsState(side);
    };
    pane->onHiddenFilesChange = [self, side, alive] {
        if (alive())
            self->saveTabsState(side);
    };
    pane->onTerminalChange = [self, side, alive] {
        if (alive())
            self->saveTabsState(side);
    };
    pane->controller().reconnectEndedConnection = [self, weakPane, alive](const FileSystemProviderPtr& ended,
                                                                          const QString& folder,
                                                                          const NavigationIntent& intent) {
        return alive() && self->reconnectPane(weakPane, ended, folder, intent);
    };
}

void DualPaneViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_hasAppeared || event->spontaneous())
        return;
    m_hasAppeared = true;
    updateWindowTitle();
    updateKeyViewLoop();
    focusActivePane();
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        const auto state = loadTabsState(side(tabs));
        if (state && state->tabs.size() == tabs->panes().size())
            reconnectSavedServers(tabs->panes(), state->tabs, {});
    }
}

// MARK: Activation, title, focus

void DualPaneViewController::activateTabs(PaneTabsViewController* tabs)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    PaneViewController* previous = activePane();
    m_activeTabs = tabs;
    for (auto* side : {m_leftTabs, m_rightTabs}) {
        const bool isActiveSide = side == tabs;
        side->setActiveSide(isActiveSide);
        side->tabBar()->setActiveSide(isActiveSide);
        for (auto* pane : side->panes()) {
            const bool isActive = isActiveSide && pane == side->selectedPane();
            pane->setActive(isActive);
            auto* indicator = pane->activeIndicator();
            indicator->setActive(isActive);
            indicator->update();
        }
    }
    updateWindowTitle();
    PaneViewController* active = activePane();
    if (active == previous && m_hasAppeared)
        return;
    if (onInspectionChange)
        onInspectionChange(active);
    NotificationCenter::shared().post(Notifications::activePaneDidChange, active);
}

void DualPaneViewController::updateWindowTitle()
{
    QWidget* shownIn = window();
    if (!shownIn || shownIn == this)
        return;
    auto* pane = activePane();
    const auto connecting = pane->connectingServerName();
    const QString title = connecting ? *connecting : pane->folderName(pane->history().currentPath);
    // A window here has one title line, so the volume or server it lies on follows the folder's name.
    const QString subtitle = pane->currentFolderTitle();
    shownIn->setWindowTitle(subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle);
}

void DualPaneViewController::updateKeyViewLoop()
{
    for (const auto& view : std::as_const(m_keyLoopViews)) {
        if (view)
            view->removeEventFilter(this);
    }
    m_keyLoopViews.clear();
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        if (QWidget* view = tabs->selectedPane()->currentFileView()) {
            view->installEventFilter(this);
            m_keyLoopViews.append(view);
        }
    }
}

bool DualPaneViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_keyLoopViews.size() == 2) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const int index = int(m_keyLoopViews.indexOf(qobject_cast<QWidget*>(watched)));
        if (isTab && index >= 0) {
            if (QWidget* other = m_keyLoopViews.at(1 - index); other && other->isVisible()) {
                other->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DualPaneViewController::focusActivePane()
{
    if (!window() || !isVisible())
        return;
    activePane()->focusCurrentFileView();
}

void DualPaneViewController::updateTabBarVisibility()
{
    const bool shown = m_leftTabs->panes().size() > 1 || m_rightTabs->panes().size() > 1;
    m_leftTabs->setShowsTabBar(shown);
    m_rightTabs->setShowsTabBar(shown);
}

bool DualPaneViewController::isSinglePane() const
{
    const auto sizes = m_splitView->sizes();
    for (int index = 0; index < m_splitView->count(); ++index) {
        if (m_splitView->widget(index)->isHidden() || (isVisible() && sizes.value(index) == 0))
            return true;
    }
    return false;
}

void DualPaneViewController::showBothPanes()
{
    for (int index = 0; index < m_splitView->count(); ++index) {
        if (m_splitView->widget(index)->isHidden()) {
            m_splitView->widget(index)->show();
            return;
        }
    }
    const auto sizes = m_splitView->sizes();
    if (sizes.contains(0))
        m_splitView->centerDivider();
}

void DualPaneViewController::saveSplitPosition()
{
    Defaults::standard().setData(splitAutosaveKey, m_splitView->saveState());
}

// MARK: Servers

void DualPaneViewController::disconnectServer(const QString& providerID)
{
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        for (auto* pane : tabs->panes()) {
            if (pane->provider() && pane->provider()->id() == providerID) {
                confirmDisconnect(pane->provider());
                return;
            }
        }
    }
}

QList<FileSystemProviderPtr> DualPaneViewController::connectedServerProviders() const
{
    QList<FileSystemProviderPtr> providers;
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        for (auto* pane : tabs->panes()) {
            if (pane->provider() && serverKind(*pane->provider()))
                providers.append(pane->provider());
        }
    }
    return providers;
}

QSet<QString> DualPaneViewController::connectedServerProviderIDs() const
{
    QSet<QString> ids;
    for (const auto& provider : connectedServerProviders())
        ids.insert(provider->id());
    return ids;
}

FileSystemProviderPtr DualPaneViewController::connectedProvider(const QString& providerID) const
{
    if (auto connected = ServerConnections::shared().provider(providerID))
        return connected;
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        for (auto* pane : tabs->panes()) {
            if (pane->provider() && pane->provider()->id() == providerID &&
                !pane->provider()->hasEndedConnection())
                return pane->provider();
        }
    }
    return nullptr;
}

// MARK: Saved state

std::optional<PaneLocation> DualPaneViewController::paneLocation(PaneViewController* pane) const
{
    const auto& provider = pane->provider();
    if (!provider)
        return std::nullopt;
    const QString& path = pane->history().currentPath;
    if (const auto kept = m_keptPlaces.constFind(pane); kept != m_keptPlaces.constEnd()) {
        if (provider->isLocal() && path == kept->placeholderPath) {
            PaneLocation location = kept->location;
            location.terminalHeight.reset();
            location.showsHiddenFiles.reset();
            return location;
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

std::optional<PaneTabsState> DualPaneViewController::tabsState(PaneTabsViewController* tabs) const
{
    PaneTabsState state;
    for (auto* pane : tabs->panes()) {
        auto location = paneLocation(pane);
        if (!location)
            continue;
        if (PaneTerminal::isShown(*pane))
            location->terminalHeight = pane->tabContentView()->terminalHeight();
        else
            location->terminalHeight = pane->terminalHeightToRestore;
        location->showsHiddenFiles = pane->showsHiddenFiles();
        if (pane == tabs->selectedPane())
            state.selectedIndex = state.tabs.size();
        state.tabs.append(std::move(*location));
    }
    if (state.tabs.isEmpty())
        return std::nullopt;
    return state;
}

void DualPaneViewController::saveTabsState(PaneTabsViewController* tabs)
{
    // A kept place stays kept only while the tab still stands where it waited.
    for (auto* pane : tabs->panes()) {
        const auto kept = m_keptPlaces.constFind(pane);
        if (kept != m_keptPlaces.constEnd()
            && (!pane->provider() || !pane->provider()->isLocal() || pane->history().currentPath != kept->placeholderPath))
            m_keptPlaces.remove(pane);
    }
    if (const auto state = tabsState(tabs))
        Pallesk::saveTabsState(*state, side(tabs));
}

// MARK: Restoring server tabs

void DualPaneViewController::reconnectSavedServers(const QList<PaneViewController*>& panes,
                                                   const QList<PaneLocation>& locations,
                                                   const QList<FileSystemProviderPtr>& connectedProviders)
{
    QList<QUuid> order;
    QHash<QUuid, QList<RestoreTarget>> groups;
    const auto pairs = std::min(panes.size(), locations.size());
    for (qsizetype index = 0; index < pairs; ++index) {
        const auto& location = locations.at(index);
        if (!location.savedServerID || !SavedServerStore::shared().server(*location.savedServerID))
            continue;
        if (!groups.contains(*location.savedServerID))
            order.append(*location.savedServerID);
        groups[*location.savedServerID].append(RestoreTarget{panes.at(index), location.path});
    }
    for (const auto& id : order) {
        const auto server = SavedServerStore::shared().server(id);
        const auto found = std::find_if(
            connectedProviders.begin(), connectedProviders.end(),
            [&](const FileSystemProviderPtr& provider) { return provider->id() == server->providerID(); });
        if (found != connectedProviders.end())
            openRestoredTabs(*found, groups.value(id));
        else
            connectRestoredTabs(*server, groups.value(id));
    }
}

void DualPaneViewController::openRestoredTabs(const FileSystemProviderPtr& provider, const QList<RestoreTarget>& targets)
{
    for (const auto& target : targets) {
        if (!target.pane)
            continue;
        const QString path = target.path;
        const QPointer<PaneViewController> pane = target.pane;
        Jobs::run(
            this, [provider, path] { return provider->item(path); },
            [provider, path, pane](JobResult<FileItem>& result) {
                if (!pane)
                    return;
                const bool isFolder = result.hasValue() && result.get().isFolder();
                pane->openLocation(provider, isFolder ? path : provider->homePath());
            });
    }
}

void DualPaneViewController::connectRestoredTabs(const SavedServer& server, const QList<RestoreTarget>& targets)
{
    QList<QPointer<PaneViewController>> panes;
    for (const auto& target : targets)
        panes.append(target.pane);
    const QPointer<DualPaneViewController> self(this);
    ServerPaneConnector::connect(server, panes, false, window(), this,
                                 [self, targets](const ServerConnection& connected) {
                                     if (self)
                                         self->openRestoredTabs(connected.provider, targets);
                                 });
}

// MARK: Open requests

void DualPaneViewController::open(const OpenRequest& request)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    switch (request.placement) {
    case OpenRequest::Placement::activePane:
        openURLs(request.urls, activeTabs());
        break;
    case OpenRequest::Placement::otherPane:
        showBothPanes();
        openURLs(request.urls, otherTabs(activeTabs()));
        break;
    case OpenRequest::Placement::sideBySide:
        showBothPanes();
        if (request.urls.isEmpty())
            return;
        openURLs(request.urls.mid(1), m_rightTabs);
        openURLs({request.urls.first()}, m_leftTabs);
        break;
    }
}

void DualPaneViewController::openURLs(const QList<QUrl>& urls, PaneTabsViewController* tabs)
{
    for (const auto& url : urls) {
        if (url.isLocalFile()) {
            auto* pane = makeLocalPane(url, tabs->selectedPane()->viewMode());
            tabs->insertPane(pane, tabs->selectedIndex() + 1, true);
            continue;
        }
        const auto match = SavedServerStore::shared().bestMatch(url);
        if (!match) {
            showNotice(window() == this ? nullptr : window(),
                       QStringLiteral("No saved server matches “%1”").arg(url.toString(QUrl::FullyEncoded)),
                       QStringLiteral("Connect to it once with Go ▸ Connect to Server…, with “Add to sidebar” on, then try again."));
            continue;
        }
        tabs->openNewTab();
        connectPane(tabs->selectedPane(), match->first, url);
    }
}

PaneViewController* DualPaneViewController::makeLocalPane(const QUrl& url, FileViewMode viewMode)
{
    const QString path = ProviderPath::normalize(LocalFileUrl::toPath(url));
    if (isLocalFolder(path))
        return new PaneViewController(LocalFileSystemProvider::thisComputer(), path, viewMode);
    auto* pane = new PaneViewController(LocalFileSystemProvider::thisComputer(),
                                        ProviderPath::parent(path).value_or(path), viewMode);
    pane->setPathsToSelectAfterReload(QSet<QString>{path});
    return pane;
}

void DualPaneViewController::connectPane(PaneViewController* pane, const SavedServer& server, const QUrl& url)
{
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneViewController> target(pane);
    auto provided = [self, target, url](const FileSystemProviderPtr& provider) {
        if (!self || !target)
            return;
        self->openServerItem(SavedServerStore::providerPath(url, provider->homePath()), provider, target);
    };
    if (auto shared = connectedProvider(server.providerID())) {
        // Shown on this window's connection, on the next turn of the event loop unless cancelled first.
        auto cancelled = std::make_shared<bool>(false);
        Jobs::deliver(this, [provided, shared, cancelled] {
            if (!*cancelled)
                provided(shared);
        });
        pane->showConnecting(server.displayName(), [cancelled] { *cancelled = true; });
        return;
    }
    ServerPaneConnector::connect(
        server, {target}, true, window(), this,
        [provided](const ServerConnection& connected) { provided(connected.provider); });
}

bool DualPaneViewController::reconnectPane(PaneViewController* pane, const FileSystemProviderPtr& ended,
                                           const QString& folder, const NavigationIntent& intent)
{
    const auto server = SavedServerStore::shared().serverForProviderID(ended->id());
    if (!server)
        return false;
    // Connecting already (a second Refresh): that connection goes on.
    if (pane->connectingServerName())
        return true;
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneViewController> target(pane);
    auto cancelled = std::make_shared<bool>(false);
    const JobHandle connection = ServerConnector::connect(
        *server, window(), true, this,
        [self, target, server = *server, ended, folder, intent,
         cancelled](JobResult<ServerConnection>& result) {
            if (!self || !target)
                return;
            if (result.hasValue()) {
                const FileSystemProviderPtr provider = result.get().provider;
                if (*cancelled) {
                    Jobs::run(
                        self, [provider] { provider->disconnect(); }, [](JobResult<void>&) {});
                    return;
                }
                // The navigation hides the connecting overlay as it starts.
                if (intent.kind() == NavigationIntent::Kind::open) {
                    target->navigate(folder, NavigationIntent::open(provider));
                } else {
                    target->controller().adoptReconnectedProvider(provider);
                    target->navigate(folder, intent);
                }
                return;
            }
            if (*cancelled || result.isCancelled()) {
                if (auto* overlay = target->progressView())
                    overlay->hide();
                return;
            }
            target->showConnectionFailure(server.displayName(), result.error(),
                                          [self, target, ended, folder, intent] {
                                              if (self && target)
                                                  (void)self->reconnectPane(target, ended, folder, intent);
                                          });
        });
    pane->showConnecting(server->displayName(), [cancelled, connection] {
        *cancelled = true;
        connection.cancel();
    });
    return true;
}

void DualPaneViewController::openServerItem(const QString& path, const FileSystemProviderPtr& provider,
                                            PaneViewController* pane)
{
    const QPointer<PaneViewController> target(pane);
    Jobs::run(
        this, [provider, path] { return provider->item(path); },
        [provider, path, target](JobResult<FileItem>& result) {
            if (!target)
                return;
            if (!result.hasValue()) {
                target->openLocation(provider, provider->homePath());
                return;
            }
            if (result.get().isFolder()) {
                target->openLocation(provider, path);
                return;
            }
            target->setPathsToSelectAfterReload(QSet<QString>{path});
            target->openLocation(provider, ProviderPath::parent(path).value_or(provider->rootPath()));
        });
}

void DualPaneViewController::showLocalFolder(const QString& path)
{
    activePane()->openLocalFolder(path);
    focusActivePane();
}

void DualPaneViewController::showTag(const FileTag& tag)
{
    auto provider = PaneController::taggedItemsProvider(tag);
    if (!provider) {
        QApplication::beep();
        return;
    }
    showLocation(provider, PaneController::taggedItemsRootPath);
}

void DualPaneViewController::showLocation(const FileSystemProviderPtr& provider, const QString& path)
{
    activePane()->openLocation(provider, path);
    focusActivePane();
}

// MARK: Workspaces

void DualPaneViewController::saveWorkspace()
{
    QWidget* shownIn = window();
    if (!shownIn || shownIn == this) {
        QApplication::beep();
        return;
    }
    const auto left = tabsState(m_leftTabs);
    const auto right = tabsState(m_rightTabs);
    if (!left || !right) {
        QApplication::beep();
        return;
    }
    auto* dialog = new WorkspaceNameDialog(
        QStringLiteral("Workspace %1").arg(WorkspaceStore::shared().workspaces().size() + 1), shownIn);
    const QPointer<DualPaneViewController> self(this);
    const QPointer<WorkspaceNameDialog> asked(dialog);
    Sheets::beginSheet(shownIn, dialog, [self, asked, left, right](int result) {
        if (result != QDialog::Accepted || !self || !asked)
            return;
        const QString name = asked->trimmedName();
        if (name.isEmpty())
            return;
        self->confirmReplaceWorkspace(Workspace{QUuid::createUuid(), name, *left, *right});
    });
}

void DualPaneViewController::confirmReplaceWorkspace(const Workspace& workspace)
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
    Sheets::showAlert(window(), alert, [workspace](int button) {
        if (button == 0)
            WorkspaceStore::shared().save(workspace);
    });
}

void DualPaneViewController::openWorkspace(const QUuid& id)
{
    const auto workspace = WorkspaceStore::shared().workspace(id);
    if (!workspace)
        return;
    // The tabs' servers connect anew where the panes' connections ended.
    auto connected = connectedServerProviders();
    connected.removeIf([](const FileSystemProviderPtr& provider) { return provider->hasEndedConnection(); });
    replaceTabs(m_leftTabs, workspace->left, PaneSide::left, connected);
    replaceTabs(m_rightTabs, workspace->right, PaneSide::right, connected);
    activateTabs(activeTabs());
    focusActivePane();
}

void DualPaneViewController::replaceTabs(PaneTabsViewController* tabs, const PaneTabsState& state, PaneSide side,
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
    const auto selected = std::clamp<qint64>(state.selectedIndex, 0, panes.size() - 1);
    tabs->selectTab(oldCount + int(selected), false);
    for (int index = oldCount - 1; index >= 0; --index)
        PaneTabsViewController::discardPane(tabs->removePane(index));
    reconnectSavedServers(panes, state.tabs, connectedProviders);
}

// MARK: Commands

bool DualPaneViewController::respondsToCommand(const QString& id) const
{
    return id == WindowCommands::saveWorkspace || id == WindowCommands::openWorkspace ||
           respondsToWindowCommand(id);
}

void DualPaneViewController::performCommand(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (respondsToWindowCommand(command.id))
        performWindowCommand(command);
    else if (command.id == WindowCommands::saveWorkspace)
        saveWorkspace();
    else if (command.id == WindowCommands::openWorkspace &&
             command.representedObject.metaType() == QMetaType::fromType<QUuid>())
        openWorkspace(command.representedObject.toUuid());
}

bool DualPaneViewController::validateCommand(CommandItem& item)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    return !respondsToWindowCommand(item.id) || validateWindowCommand(item);
}

} // namespace Pallesk
