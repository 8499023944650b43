#pragma once

#include "FileTag.h"
#include "PaneCommandSet.h"

#include <QObject>
#include <QString>

class QWidget;

namespace Pallesk {

class PaneCommandHost;
class TagMenuItemView;

// The tag row of the pane's context menu and what its clicks do: the selected items' tags are written off
// the main thread, one file after another, stopping at the first failure; the pane then reloads with the
// items still selected. A command set of no command ids: it only adds the row to the item menu
// (ContextMenuGroups::itemTags). Main thread only.
class PaneTagCommands : public QObject, public PaneCommandSet {
    Q_OBJECT
public:
    explicit PaneTagCommands(PaneCommandHost& host, QObject* parent = nullptr);

    // The row for the present selection, or null when tags cannot be set here (not this computer's files, a
    // read-only pane, nothing selected). Its clicks do nothing once this object has gone.
    [[nodiscard]] TagMenuItemView* makeTagMenuItem(QWidget* parent = nullptr);
    // Removes the tag from every selected item when it was applied to all of them, else adds it to each.
    // The colour is not written.
    void toggleTag(const QString& name, FileTagColor color, bool isApplied);

    // PaneCommandSet
    [[nodiscard]] bool handles(const QString& id) const override;
    void perform(const Command& command) override;
    [[nodiscard]] QList<ContextMenuEntry> contextMenuEntries() const override;

private:
    PaneCommandHost& m_host;
};

} // namespace Pallesk
