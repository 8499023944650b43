#pragma once

#include "PaneCommandSet.h"

namespace Pallesk {

class PaneController;

// The pane's own browsing commands as a command set: back, forward, the enclosing folder and the Go menu's
// locations, opening the selection (in a new tab too), the other side's copy of the tab, hidden files,
// refresh, sorting, the filter and the search bar, the view modes and the preview. Their rules read the
// controller's history, loading and selection; their items show its state (check marks of the view mode,
// the sort order and hidden files; the hidden-files toolbar item's picture and tool tip). Main thread only.
class PaneBrowsingCommands final : public PaneCommandSet {
public:
    explicit PaneBrowsingCommands(PaneController& controller);

    [[nodiscard]] static const QStringList& commandIDs();
    [[nodiscard]] bool handles(const QString& id) const override;
    [[nodiscard]] bool isEnabled(const QString& id) const override;
    void updateItem(CommandItem& item) const override;
    void perform(const Command& command) override;

private:
    PaneController& m_controller;
};

} // namespace Pallesk
