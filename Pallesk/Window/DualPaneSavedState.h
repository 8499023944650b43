#pragma once

#include "FileSystemProvider.h"
#include "PaneLocation.h"
#include "PaneSide.h"
#include "PaneTabsState.h"
#include "Workspace.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace Pallesk {

class DualPaneViewController;
class PaneTabsViewController;
class PaneViewController;

// What the dual pane saves of the window and brings back: each side's tabs ("PaneTabs.left/right", read
// at launch and saved on every change), the split between the sides ("DualPane"), the places of restored
// tabs that cannot be shown yet, and the workspaces (both sides' tabs saved under a name, and opened in
// place of the tabs). A restored tab whose place is a saved server or a tag's items waits at its side's
// fallback folder and keeps saving that place until the user takes it elsewhere; server tabs connect once
// the window has appeared (ServerPaneConnector::restoreTabs). Main thread only.
class DualPaneSavedState {
public:
    explicit DualPaneSavedState(DualPaneViewController& dualPane);

    // Where a side without saved tabs starts: home on the left; the download folder on the right, or home
    // where there is none.
    [[nodiscard]] static QString fallbackFolder(PaneSide side);
    // A side's tab set as it was saved (a first launch: one tab at the side's fallback folder).
    [[nodiscard]] PaneTabsViewController* makeTabs(PaneSide side);
    [[nodiscard]] PaneViewController* makePane(const PaneLocation& location, const QString& fallbackFolder);
    // Both sides' server tabs connect (the window has appeared).
    void connectRestoredServers();

    // The place a tab saves: none for a provider that is neither this computer, an archive of it, a tag's
    // items nor a saved server.
    [[nodiscard]] std::optional<PaneLocation> paneLocation(PaneViewController* pane) const;
    [[nodiscard]] std::optional<PaneTabsState> tabsState(PaneTabsViewController* tabs) const;
    void saveTabsState(PaneTabsViewController* tabs);
    void restoreSplitPosition();
    void saveSplitPosition();

    // Save Workspace… asks for a name (asking before it replaces a workspace of that name); opening one
    // replaces both sides' tabs with its tabs, reusing the panes' live server connections.
    void saveWorkspace();
    void openWorkspace(const QUuid& id);

private:
    // A restored tab whose saved place could not be shown: it stands at its side's fallback folder of this
    // computer and keeps saving the place it was restored from until the user takes it elsewhere.
    struct KeptPlace {
        PaneLocation location;
        QString placeholderPath;
    };

    void keepPlace(PaneViewController* pane, const PaneLocation& location, const QString& placeholderPath);
    void confirmReplaceWorkspace(const Workspace& workspace);
    void replaceTabs(PaneTabsViewController* tabs, const PaneTabsState& state, PaneSide side,
                     const QList<FileSystemProviderPtr>& connectedProviders);

    DualPaneViewController& m_dualPane;
    QHash<const PaneViewController*, KeptPlace> m_keptPlaces;
};

} // namespace Pallesk
