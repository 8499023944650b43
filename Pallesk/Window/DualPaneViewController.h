#pragma once

#include "DualPaneSavedState.h"
#include "FileSystemProvider.h"
#include "FileTag.h"
#include "OpenRequest.h"
#include "PaneSide.h"
#include "PaneTabsViewController.h"
#include "Responder.h"
#include "SynchronizedBrowsing.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace Pallesk {

class CenteringSplitView;
class PaneTabsViewController;
class PaneViewController;

// The middle of the browser window: the left and the right tab set side by side. Decides which side is
// active, wires every pane's callbacks, keeps the active-pane marks, the window title and the Tab-key loop
// between the sides up to date, posts "Pallesk.ActivePaneDidChange" and opens requests in tabs. What it saves
// and restores (each side's tabs, the split, workspaces) is its DualPaneSavedState; servers connect into its
// panes through ServerPaneConnector. Main thread only.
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
    [[nodiscard]] PaneTabsViewController* activeTabs() const
    {
        return m_activeTabs ? m_activeTabs.data() : m_leftTabs;
    }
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
    // The server providers of all panes (left side first, in tab order).
    [[nodiscard]] QList<FileSystemProviderPtr> connectedServerProviders() const;

    // Saved tabs, split and workspaces.
    [[nodiscard]] DualPaneSavedState& savedState() { return *m_savedState; }
    [[nodiscard]] const DualPaneSavedState& savedState() const { return *m_savedState; }

    // Open requests.
    void open(const OpenRequest& request);
    void openURLs(const QList<QUrl>& urls, PaneTabsViewController* tabs);
    [[nodiscard]] PaneViewController* makeLocalPane(const QUrl& url, FileViewMode viewMode);
    // The active pane opens a local folder, or a provider's place, and takes the focus.
    void showLocalFolder(const QString& path);
    void showLocation(const FileSystemProviderPtr& provider, const QString& path);
    // Shows the items carrying the tag, as a folder, in the active pane.
    void showTag(const FileTag& tag);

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
    void followDidFail(const std::exception_ptr& error, PaneViewController* pane,
                       PaneViewController* follower, const QString& mirroredPath);

    void configureTabs(PaneTabsViewController* tabs);
    void configurePane(PaneViewController* pane, PaneTabsViewController* tabs);
    // The live connection to a server of this identity: the application's, else a pane's of this window.
    [[nodiscard]] FileSystemProviderPtr connectedProvider(const QString& providerID) const;

    CenteringSplitView* m_splitView;
    std::unique_ptr<DualPaneSavedState> m_savedState;
    PaneTabsViewController* m_leftTabs;
    PaneTabsViewController* m_rightTabs;
    QPointer<PaneTabsViewController> m_activeTabs;
    bool m_hasAppeared = false;
    QList<QPointer<QWidget>> m_keyLoopViews;
};

} // namespace Pallesk
