#pragma once

#include "PaneCommandSet.h"

namespace Pallesk {

class PaneCommandHost;

// The item menu's Compress entries, for this computer's files: Compress (naming the one selected item, else
// counting them) and the Compress As submenu with the main menu's items of that menu (MainMenuItems::of),
// after the links (ContextMenuGroups::itemCompress). A command set of no command ids, registered with the
// archive commands: the entries send their commands through the chain, so they are enabled where
// PaneArchiveCommands' rules allow. Main thread only.
class CompressMenuEntries : public PaneCommandSet {
public:
    explicit CompressMenuEntries(PaneCommandHost& host);

    // Adds the set for every pane made afterwards.
    static void registerCommandSet();

    // PaneCommandSet
    [[nodiscard]] bool handles(const QString& id) const override;
    void perform(const Command& command) override;
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

private:
    PaneCommandHost& m_host;
};

} // namespace Pallesk
