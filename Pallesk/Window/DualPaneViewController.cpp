/*
 * Builds the two tab sets inside a splitter and hands both sets and their panes callbacks that
 * lead back here. A pane's event goes through the callbacks set in configurePane to the saved
 * state, the tab bars, the window title or the owner's hooks; a change of selected tab or a pane
 * taking over goes through activateTabs. Which side is active rests on m_activeTabs, with the left
 * side standing in while it is null. The first show completes the setup with title, focus and
 * server tabs. Open requests end as new tabs in one side or both.
 */
#include "DualPaneViewController.h"

#include "ActivePaneIndicatorView.h"
#include "CenteringSplitView.h"
#include "LocalFileSystemProvider.h"
#include "LocalFileUrl.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PaneController.h"
#include "PaneTabsViewController.h"
#include "PaneViewController.h"
#include "ProviderPath.h"
#include "SavedServerStore.h"
#include "ServerConnections.h"
#include "ServerConnector.h"
#include "ServerPaneConnector.h"
#include "Sheets.h"
#include "WindowCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace Pallesk {

namespace {

// Empties each callback that configurePane sets, so that a pane being destroyed cannot call into
// its owner. A callback added there has to be cleared here too.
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

// The saved state receives this object before m_leftTabs and m_rightTabs hold a value, so it must
// not reach for the tab sets until both makeTabs calls have returned.
DualPaneViewController::DualPaneViewController(QWidget* parent)
    : QWidget(parent), m_splitView(new CenteringSplitView(this)),
      m_savedState(std::make_unique<DualPaneSavedState>(*this))
{
    m_leftTabs = m_savedState->makeTabs(PaneSide::left);
    m_rightTabs = m_savedState->makeTabs(PaneSide::right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        configureTabs(tabs);
        tabs->setMinimumWidth(minimumSideWidth);
        m_splitView->addWidget(tabs);
    }
    // QSplitter takes a stretch factor only for a widget it already holds, so this follows the
    // loop. Equal factors let both sides share a change of width.
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 1);
    m_savedState->restoreSplitPosition();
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
    // Left to QWidget's destructor, the tab sets would go only after m_savedState and the other
    // members here. Deleting a child also takes it out of its parent, so it is not deleted twice.
    delete m_leftTabs;
    delete m_rightTabs;
}

// Compares with the left set only: whatever is not the left set counts as the right one, here and
// in side().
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

// The callbacks hold guarded pointers and do nothing once this object or the tab set is gone. The
// set is captured as well because the same code serves both sides.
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
        // Selecting a tab also makes its side the active one. The key loop follows because another
        // pane's file view now stands for that side.
        self->activateTabs(side);
        self->updateKeyViewLoop();
    };
    tabs->onTabsChange = [self, side] {
        if (!self || !side)
            return;
        self->m_savedState->saveTabsState(side);
        self->updateTabBarVisibility();
        if (self->onConnectionsChange)
            self->onConnectionsChange();
    };
    // Panes restored by makeTabs were added before onAddPane was set, so they are wired here.
    for (auto* pane : tabs->panes())
        configurePane(pane, tabs);
}

// Ties a pane to the tab set it stands in. The callbacks keep that set, so a pane that changes
// sides must be configured again, or it would go on saving and activating its former side.
void DualPaneViewController::configurePane(PaneViewController* pane, PaneTabsViewController* tabs)
{
    const QPointer<DualPaneViewController> self(this);
    const QPointer<PaneTabsViewController> side(tabs);
    const QPointer<PaneViewController> weakPane(pane);
    auto alive = [self, side, weakPane] { return self && side && weakPane; };

    pane->findOtherPane = [self, side]() -> PaneViewController* {
        // With one side hidden or collapsed there is no other pane to offer, even though that side
        // still has a selected one.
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
        // The tab bar and the saved state follow a move in either side; the window title describes
        // the active side alone.
        side->updateTabBar();
        self->m_savedState->saveTabsState(side);
        if (self->onConnectionsChange)
            self->onConnectionsChange();
        if (side == self->activeTabs())
            self->updateWindowTitle();
    };
    pane->onBrowse = [self, weakPane, alive](const QString& fromPath, const QString& toPath) {
        // Only the active pane leads synchronised browsing. A step made by the following pane in
        // the other side ends here instead of being mirrored back.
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
        // Another view mode can bring another file view, so the event filter has to move to the
        // one now in use.
        self->updateKeyViewLoop();
        self->m_savedState->saveTabsState(side);
    };
    pane->onHiddenFilesChange = [self, side, alive] {
        if (alive())
            self->m_savedState->saveTabsState(side);
    };
    pane->onTerminalChange = [self, side, alive] {
        if (alive())
            self->m_savedState->saveTabsState(side);
    };
    pane->controller().reconnectEndedConnection = [self, weakPane, alive](const FileSystemProviderPtr& ended,
                                                                          const QString& folder,
                                                                          const NavigationIntent& intent) {
        // The liveness check comes first, so a vanished pane yields false without reconnect being
        // called.
        return alive() &&
               ServerPaneConnector::reconnect(weakPane, ended, folder, intent, self->window(), self);
    };
}

void DualPaneViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns. Together with the flag this keeps the steps below to the first real show.
    if (m_hasAppeared || event->spontaneous())
        return;
    m_hasAppeared = true;
    updateWindowTitle();
    updateKeyViewLoop();
    focusActivePane();
    m_savedState->connectRestoredServers();
}

// MARK: Activation, title, focus

void DualPaneViewController::activateTabs(PaneTabsViewController* tabs)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Read before m_activeTabs changes, as the comparison further down needs the pane that was
    // active until now.
    PaneViewController* previous = activePane();
    m_activeTabs = tabs;
    for (auto* side : {m_leftTabs, m_rightTabs}) {
        const bool isActiveSide = side == tabs;
        side->setActiveSide(isActiveSide);
        side->tabBar()->setActiveSide(isActiveSide);
        // Goes through unselected tabs too, so that no old mark stays behind. With two tabs on the
        // left and one on the right, activating the right side gives true to one pane and false to
        // the other two.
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
    // Before the first show an unchanged pane is announced as well. The constructor's call needs
    // this: m_activeTabs is still null there, activeTabs() falls back to the left side, and
    // previous and active are the same pane.
    if (active == previous && m_hasAppeared)
        return;
    if (onInspectionChange)
        onInspectionChange(active);
    NotificationCenter::shared().post(Notifications::activePaneDidChange, active);
}

void DualPaneViewController::updateWindowTitle()
{
    QWidget* shownIn = window();
    // A widget without a parent is its own window; the title is left alone until the dual pane
    // sits inside another one.
    if (!shownIn || shownIn == this)
        return;
    auto* pane = activePane();
    const auto connecting = pane->connectingServerName();
    // While a server is being connected its name takes the place of the folder's. Otherwise a
    // folder “Photos” with the subtitle “Disk” gives “Photos — Disk”.
    const QString title = connecting ? *connecting : pane->folderName(pane->history().currentPath);
    // A window here has one title line, so the volume or server it lies on follows the folder's name.
    const QString subtitle = pane->currentFolderTitle();
    shownIn->setWindowTitle(subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle);
}

void DualPaneViewController::updateKeyViewLoop()
{
    // The old filters go first, so a view no longer shown stops reporting its keys. The pointers
    // are guarded because a view may have been deleted since the last call.
    for (const auto& view : std::as_const(m_keyLoopViews)) {
        if (view)
            view->removeEventFilter(this);
    }
    m_keyLoopViews.clear();
    // Left comes before right, and eventFilter relies on there being at most one view for each
    // side. A pane without a file view leaves the list short, which switches the Tab handling off.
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
        // Qt reports Shift+Tab as Key_Backtab, so Shift is not among the excluded modifiers.
        // Combinations with Control, Alt or Meta pass through untouched.
        const bool isTab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const int index = int(m_keyLoopViews.indexOf(qobject_cast<QWidget*>(watched)));
        if (isTab && index >= 0) {
            // With two views, 1 - index is the other one: 0 leads to 1 and 1 to 0, so both
            // directions switch sides. If the other view is not visible, the key gets its normal
            // handling.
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
    // Both bars appear or vanish together: one tab on the left and two on the right show a bar on
    // each side.
    const bool shown = m_leftTabs->panes().size() > 1 || m_rightTabs->panes().size() > 1;
    m_leftTabs->setShowsTabBar(shown);
    m_rightTabs->setShowsTabBar(shown);
}

bool DualPaneViewController::isSinglePane() const
{
    const auto sizes = m_splitView->sizes();
    for (int index = 0; index < m_splitView->count(); ++index) {
        // isHidden() tells an explicitly hidden side from one whose window is merely not shown
        // yet. A width of 0, as in sizes of 560 and 0, means a collapsed side, but counts only
        // while visible, since the sizes mean little before layout.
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
    // No side is hidden at this point, but one may be collapsed to width 0; centring the divider
    // brings it back.
    const auto sizes = m_splitView->sizes();
    if (sizes.contains(0))
        m_splitView->centerDivider();
}

// MARK: Servers

void DualPaneViewController::disconnectServer(const QString& providerID)
{
    for (auto* tabs : {m_leftTabs, m_rightTabs}) {
        for (auto* pane : tabs->panes()) {
            if (pane->provider() && pane->provider()->id() == providerID) {
                confirmDisconnect(pane->provider());
                // One question is enough even if several panes show the server, because
                // disconnecting makes all of them leave it.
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
            // Adds one entry for each pane, so a server open in three tabs appears three times;
            // connectedServerProviderIDs() folds these into one. Ended connections are not
            // filtered out.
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
    // The application's connection takes precedence. The panes are searched only without one, and
    // those whose connection has ended are passed over; null means nothing can be reused.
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
        // Both sides are shown even for an empty request, but first() below needs at least one
        // URL.
        if (request.urls.isEmpty())
            return;
        // Of the URLs a, b and c, b and c go to the right and a to the left. The left side is
        // opened last because a new selection activates its side, which leaves the left one
        // active.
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
            // The index is read anew for each URL: with tab 2 selected, the new tab goes in at 3.
            tabs->insertPane(pane, tabs->selectedIndex() + 1, true);
            continue;
        }
        const auto match = SavedServerStore::shared().bestMatch(url);
        if (!match) {
            // Without an enclosing window the alert gets no parent and becomes application-modal.
            // An unmatched URL does not stop the ones after it.
            showNotice(window() == this ? nullptr : window(),
                       QStringLiteral("No saved server matches “%1”").arg(url.toString(QUrl::FullyEncoded)),
                       QStringLiteral("Connect to it once with Go ▸ Connect to Server…, with “Add to "
                                      "sidebar” on, then try again."));
            continue;
        }
        // The new tab must come first, as openItem works on the selected pane and would otherwise
        // take over the user's current tab.
        tabs->openNewTab();
        ServerPaneConnector::openItem(tabs->selectedPane(), match->first, url,
                                      connectedProvider(match->first.providerID()), window(), this);
    }
}

PaneViewController* DualPaneViewController::makeLocalPane(const QUrl& url, FileViewMode viewMode)
{
    const QString path = ProviderPath::normalize(LocalFileUrl::toPath(url));
    // A directory is opened itself; another path opens its parent with the item selected, so
    // “/home/a.txt” shows “/home”. A path without a parent stands in for its own folder.
    if (PaneController::isLocalDirectory(path))
        return new PaneViewController(LocalFileSystemProvider::thisComputer(), path, viewMode);
    auto* pane = new PaneViewController(LocalFileSystemProvider::thisComputer(),
                                        ProviderPath::parent(path).value_or(path), viewMode);
    // The new pane has no listing to select from yet, so the path is kept for the reload.
    pane->setPathsToSelectAfterReload(QSet<QString>{path});
    return pane;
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
        m_savedState->saveWorkspace();
    else if (command.id == WindowCommands::openWorkspace &&
             command.representedObject.metaType() == QMetaType::fromType<QUuid>())
        m_savedState->openWorkspace(command.representedObject.toUuid());
}

bool DualPaneViewController::validateCommand(CommandItem& item)
{
    PALLESK_REQUIRE_MAIN_THREAD(false);
    // Only the window commands have conditions to check here; other identifiers, the workspace
    // commands among them, are reported as valid.
    return !respondsToWindowCommand(item.id) || validateWindowCommand(item);
}

} // namespace Pallesk
