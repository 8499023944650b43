#pragma once

#include "Command.h"
#include "CommandItem.h"
#include "FeatureToolbarItem.h"
#include "MainMenuItems.h"
#include "PaneContextMenu.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class PaneCommandHost;

// One set of a pane's commands: the ids it answers for, when each can run, how each runs, how its menu and
// toolbar items look in the pane's present state, and the entries it adds to the pane's context menu. Each
// pane command belongs to exactly one set, which alone performs and enables it; an id that no set of the
// pane answers is not the pane's (its items stay disabled unless another responder takes it).
// PaneCommandBridge dispatches over its own sets (browsing, link, template, file, checksum, Open With, menu
// and tag commands), then those registered for every pane or the pane's URL scheme or provider kind.
class PaneCommandSet {
public:
    virtual ~PaneCommandSet() = default;

    [[nodiscard]] virtual bool handles(const QString& id) const = 0;
    // Whether one of the set's commands can run now; a command without a condition always can.
    [[nodiscard]] virtual bool isEnabled(const QString& id) const
    {
        (void)id;
        return true;
    }
    // Sets the title, check mark, picture or tool tip of one of the set's items to the pane's state (before
    // isEnabled decides whether it is enabled); what the set leaves alone shows as its menu built it,
    // whatever another pane's set adjusted before (the command router puts it back).
    virtual void updateItem(CommandItem& item) const { (void)item; }
    virtual void perform(const Command& command) = 0;
    // The set's entries of the pane's context menu, each at its group's place (ContextMenuGroups) or, with
    // no group, at the end after a separator.
    [[nodiscard]] virtual QList<ContextMenuEntry> contextMenuEntries() const { return {}; }
    // The whole context menu for the present selection (empty: the folder menu), in place of the pane's own,
    // for panes whose provider the set owns (a Docker pane's containers and images) or folders it owns (an
    // audio CD's); none keeps the pane's. The copy entries go at its ContextMenuGroups::copySection place.
    [[nodiscard]] virtual std::optional<QList<ContextMenuEntry>> replacingMenuEntries() const
    {
        return std::nullopt;
    }
    // Escape and the pane's tear-down: cancels a task of the set that runs for the pane (answering whether
    // one ran).
    virtual bool cancelTask() { return false; }
    // Rename with several items selected: the set that renames several items at once takes the selection
    // (its sheet, where its rules allow) and answers true; the others answer false.
    virtual bool renameSeveralItems() { return false; }
    // A click on the status line's Git branch capsule: the set that shows the repository there does so and
    // answers true; the others answer false.
    virtual bool gitBranchButtonClicked() { return false; }
};

// The command sets that feature areas and server modules add, each for the panes of one URL scheme and/or
// one provider kind (ServerModules::kindOf; both empty: every pane), with the items they give the main
// menu's feature menus. Each pane's bridge makes its own set from the factory when the pane is made. Main
// thread only.
namespace PaneCommandSets {

using Factory = std::function<std::unique_ptr<PaneCommandSet>(PaneCommandHost& host)>;

struct Registration {
    // Names the registration, so that it can be removed.
    QString name;
    // Lower case, as in "s3"; empty for every pane.
    QString scheme;
    Factory factory;
    // The kind of the providers served, as ServerModules::kindOf names it ("sftp"); empty for any.
    QString kind;
    // The set's items of the main menu's feature menus and places (MainMenus), placed in each by order; read
    // when a window's menu bar is built.
    QList<MainMenuItem> mainMenuItems;
    // The set's optional items of the main toolbar; read when the toolbar's items are listed.
    QList<FeatureToolbarItem> toolbarItems;
};

// Adds a set, replacing the one registered before under the same name; panes made later carry it.
void add(Registration registration);
void remove(const QString& name);
[[nodiscard]] QList<Registration> registered();

} // namespace PaneCommandSets

} // namespace Pallesk
