#pragma once

#include "FileSystemProvider.h"
#include "FileTag.h"
#include "NavigationIntent.h"
#include "OpenRequest.h"
#include "PaneLocation.h"
#include "PaneSide.h"
#include "PaneTabsState.h"
#include "PaneTabsViewController.h"
#include "Responder.h"
#include "SavedServer.h"
#include "SynchronizedBrowsing.h"
#include "Workspace.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace Pallesk {

class CenteringSplitView;
class PaneTabsViewController;
class PaneViewController;

// The middle of the browser window: the left and the right tab set side by side. Decides which side is
// active, wires every pane's callbacks, keeps the active-pane marks, the window title and the Tab-key loop
// between the sides up to date, posts "Pallesk.ActivePaneDidChange", saves and restores each side's tabs,
// opens requests in tabs and saves and opens workspaces. Main thread only.
class DualPaneViewController : public QWidget, public Responder {
    Q_OBJECT
public:
    static constexpr int minimumSideWidth = 280;

    explicit DualPaneViewController(QWidget* parent = nullptr);
    ~DualPaneViewController() override;

    // Set by the owner: the pane whose selection the inspector should show.
    std::function<void(PaneViewController*)> onInspectionChange;
    // Set by the owner: a side's tabs or a pane's place changed.
    std::function<void()> onConnectionsChange;

    [[nodiscard]] PaneTabsViewController* leftTabs() const { return m_leftTabs; }
    [[nodiscard]] PaneTabsViewController* rightTabs() const { return m_rightTabs; }
    [[nodiscard]] PaneTabsViewController* activeTabs() const { return m_activeTabs ? m_activeTabs.data() : m_leftTabs; }
    [[nodiscard]] PaneTabsViewController* otherTabs(PaneTabsViewController* tabs) const;
    // The selected pane of the active side.
    [[nodiscard]] PaneViewController* activePane() const;
    [[nodiscard]] PaneSide side(PaneTabsViewController* tabs) const;
    [[nodiscard]] CenteringSplitView* splitView() const { return m_splitView; }
    [[nodiscard]] bool hasAppeared() const { return m_hasAppeared; }

    // Synchronised browsing (switched by the window commands).
    SynchronizedBrowsing synchronizedBrowsing;

    void activateTabs(PaneTabsViewController* tabs);
    void updateWindowTitle();
    void updateKeyViewLoop();
    void updateTabBarVisibility();
    void focusActivePane();
    // A side is hidden.
    [[nodiscard]] bool isSinglePane() const;
    void showBothPanes();

    // The first pane (left side first, in tab order) whose provider has that identity goes through the
    // disconnect question.
    void disconnectServer(const QString& providerID);
    // The identities of the server providers of all panes.
    [[nodiscard]] QSet<QString> connectedServerProviderIDs() const;

    // Saved state.
    [[nodiscard]] std::optional<PaneTabsState> tabsState(PaneTabsViewController* tabs) const;
    [[nodiscard]] std::optional<PaneLocation> paneLocation(PaneViewController* pane) const;
    void saveTabsState(PaneTabsViewController* tabs);
    [[nodiscard]] PaneViewController* makePane(const PaneLocation& location, const QString& fallbackFolder);
    [[nodiscard]] static QString fallbackFolder(PaneSide side);

    // Open requests.
    void open(const OpenRequest& request);
    void openURLs(const QList<QUrl>& urls, PaneTabsViewController* tabs);
    [[nodiscard]] PaneViewController* makeLocalPane(const QUrl& url, FileViewMode viewMode);
    void connectPane(PaneViewController* pane, const SavedServer& server, const QUrl& url);
    // The active pane opens a local folder, or a provider's place, and takes the focus.
    void showLocalFolder(const QString& path);
    void showLocation(const FileSystemProviderPtr& provider, const QString& path);
    // Shows the items carrying the tag, as a folder, in the active pane.
    void showTag(const FileTag& tag);

    // Workspaces.
    void saveWorkspace();
    void openWorkspace(const QUuid& id);

    // Window commands of the dual pane.
    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;

    // Hooks of the window commands: one step of synchronised browsing, the disconnect question, and
    // duplicating a pane's selection into the other side.
    void syncBrowsing(PaneViewController* pane, const QString& fromPath, const QString& toPath);
    void confirmDisconnect(const FileSystemProviderPtr& provider);
    void duplicateInOtherPane(PaneViewController* pane, PaneTabsViewController* tabs);

    // The window commands themselves (DualPaneCommands.cpp): swap the sides, move the active tab to the end
    // of the other side, switch synchronised browsing, hide or show the inactive side, disconnect a server.
    [[nodiscard]] static bool respondsToWindowCommand(const QString& id);
    void performWindowCommand(const Command& command);
    bool validateWindowCommand(CommandItem& item);
    void swapPanes();
    void moveTabToOtherPane();
    void toggleSyncBrowsing();
    void toggleSinglePane();
    // Cancels the server's transfers and ends its connection; every window's panes leave it first.
    void disconnect(const FileSystemProviderPtr& provider);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panes of both sides that show the provider go to the home folder of this computer.
    void leaveServer(const QString& providerID);
    void followDidFail(const std::exception_ptr& error, PaneViewController* pane, PaneViewController* follower,
                       const QString& mirroredPath);

    // A restored tab whose saved place could not be shown: it stands at its side's fallback folder of this
    // computer and keeps saving the place it was restored from until the user takes it elsewhere.
    struct KeptPlace {
        PaneLocation location;
        QString placeholderPath;
    };
    struct RestoreTarget {
        QPointer<PaneViewController> pane;
        QString path;
    };

    [[nodiscard]] PaneTabsViewController* makeTabs(PaneSide side);
    void configureTabs(PaneTabsViewController* tabs);
    void configurePane(PaneViewController* pane, PaneTabsViewController* tabs);
    void keepPlace(PaneViewController* pane, const PaneLocation& location, const QString& placeholderPath);
    void reconnectSavedServers(const QList<PaneViewController*>& panes, const QList<PaneLocation>& locations,
                               const QList<FileSystemProviderPtr>& connectedProviders);
    void openRestoredTabs(const FileSystemProviderPtr& provider, const QList<RestoreTarget>& targets);
    void connectRestoredTabs(const SavedServer& server, const QList<RestoreTarget>& targets);
    void openServerItem(const QString& path, const FileSystemProviderPtr& provider, PaneViewController* pane);
    // Connects the saved server of a provider whose connection ended again and goes on with the pane's
    // navigation on the new connection; false when no saved server connects that way.
    bool reconnectPane(PaneViewController* pane, const FileSystemProviderPtr& ended, const QString& folder,
                       const NavigationIntent& intent);
    [[nodiscard]] FileSystemProviderPtr connectedProvider(const QString& providerID) const;
    [[nodiscard]] QList<FileSystemProviderPtr> connectedServerProviders() const;
    void confirmReplaceWorkspace(const Workspace& workspace);
    void replaceTabs(PaneTabsViewController* tabs, const PaneTabsState& state, PaneSide side,
                     const QList<FileSystemProviderPtr>& connectedProviders);
    void saveSplitPosition();

    PaneTabsViewController* m_leftTabs;
    PaneTabsViewController* m_rightTabs;
    QPointer<PaneTabsViewController> m_activeTabs;
    CenteringSplitView* m_splitView;
    bool m_hasAppeared = false;
    QHash<const PaneViewController*, KeptPlace> m_keptPlaces;
    QList<QPointer<QWidget>> m_keyLoopViews;
};

} // namespace Pallesk
