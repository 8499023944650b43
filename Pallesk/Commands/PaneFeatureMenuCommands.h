#pragma once

#include "PaneCommandSet.h"

namespace Pallesk {

class PaneCommandHost;

// The item menu's entries of the feature menus a file pane always offers: the Change Case submenu after
// Rename (ContextMenuGroups::itemRename; not for search results or the tagged items) and, for this
// computer's files, Compress and the Compress As submenu after Make Symbolic Link
// (ContextMenuGroups::itemCompress). The submenus hold the main menu's items of those menus
// (MainMenuItems::of). A command set of no command ids: the entries send their commands through the chain,
// so they are enabled where a set of the pane answers them and disabled elsewhere. Main thread only.
class PaneFeatureMenuCommands : public PaneCommandSet {
public:
    explicit PaneFeatureMenuCommands(PaneCommandHost& host);

    // PaneCommandSet
    [[nodiscard]] bool handles(const QString& id) const override;
    void perform(const Command& command) override;
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

private:
    PaneCommandHost& m_host;
};

} // namespace Pallesk
