#pragma once

#include "FileSystemProvider.h"
#include "Responder.h"
#include "SavedServer.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QSplitter;

namespace Pallesk {

class DualPaneViewController;
class InspectorPanelViewController;
class PaneViewController;
class SidebarViewController;

// The content of every main window: sidebar, dual pane and inspector side by side. Connects their callbacks
// so that places chosen in the sidebar open in the active pane and the inspector follows it, and hands
// window commands to the active pane, its tab set and the dual pane when the focus is elsewhere.
class BrowserSplitViewController : public QWidget, public Responder {
    Q_OBJECT
public:
    static constexpr int sidebarMinimumWidth = 160;
    static constexpr int sidebarMaximumWidth = 300;
    static constexpr int inspectorMinimumWidth = 240;
    static constexpr int inspectorMaximumWidth = 520;

    explicit BrowserSplitViewController(QWidget* parent = nullptr);

    [[nodiscard]] SidebarViewController* sidebarViewController() const { return m_sidebar; }
    [[nodiscard]] DualPaneViewController* dualPaneViewController() const { return m_dualPane; }
    [[nodiscard]] InspectorPanelViewController* inspectorPanelViewController() const { return m_inspector; }
    [[nodiscard]] QSplitter* splitView() const { return m_splitView; }

    [[nodiscard]] bool isSidebarCollapsed() const;
    // Hides the sidebar, or shows it at its last width; the split's saved state keeps it.
    void toggleSidebar();

    // How a window shows a top folder of the Docker engine that its sidebar offers; none until Docker
    // support is present (the sidebar then lists no Docker section).
    using DockerBrowser = std::function<void(BrowserSplitViewController& browser, const QString& path)>;
    static void setDockerBrowser(DockerBrowser browser);

    [[nodiscard]] bool isInspectorCollapsed() const;
    void setInspectorCollapsed(bool collapsed);
    [[nodiscard]] bool isShowingTransferDetails() const;
    [[nodiscard]] bool isShowingSpaceMap() const;

    // Opens a saved server in the active pane, reusing a connection either pane already has.
    void openSavedServer(const SavedServer& server, const std::optional<QString>& folder);
    // The Connect to Server sheet for a new server; what it connects opens in the active pane.
    void presentConnectToServer();
    // Connects the pane to the saved server and shows the folder, or the connection's start folder.
    void connectPane(const SavedServer& server, PaneViewController* pane,
                     const std::optional<QString>& folder);

    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;
    // The responder that takes a command the window does not answer itself: the active pane, its tab set,
    // then the dual pane, then the other links of the active pane's chain (its terminal).
    [[nodiscard]] Responder* supplementalTarget(const QString& id) const;

private:
    void installCallbacks();
    void inspectorCollapseChanged();
    void toggleSpaceMap();
    void toggleTransferDetails();
    void showInspector();
    void measuredFolderSizesChanged(const QHash<QString, qint64>& sizes);
    void saveSplitPosition();

    SidebarViewController* m_sidebar;
    DualPaneViewController* m_dualPane;
    InspectorPanelViewController* m_inspector;
    QSplitter* m_splitView;
    mutable bool m_isResolvingPaneChain = false;
    QSet<QString> m_shownConnections;
    int m_sidebarWidth = 200;
    QPointer<PaneViewController> m_paneShowingMeasuredSizes;
};

} // namespace Pallesk
