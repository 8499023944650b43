/*
 * Builds the Change Case and compression entries of a pane's item menu from the host's state at
 * the time of the call. Entries carry a command id or a function that makes their submenu, and
 * carrying out a command is left to other command sets.
 */
#include "PaneFeatureMenuCommands.h"

#include "MainMenuItems.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"

namespace Pallesk {

PaneFeatureMenuCommands::PaneFeatureMenuCommands(PaneCommandHost& host) : m_host(host) {}

bool PaneFeatureMenuCommands::handles(const QString& id) const
{
    (void)id;
    return false;
}

void PaneFeatureMenuCommands::perform(const Command& command)
{
    (void)command;
}

QList<ContextMenuEntry> PaneFeatureMenuCommands::contextMenuEntries() const
{
    using E = ContextMenuEntry;
    QList<E> entries;
    // The two conditions are independent: search results on this computer lose Change Case but
    // keep the compression entries.
    if (!m_host.isShowingSearchResults())
        entries << E::submenu(QStringLiteral("Change Case"), [] {
                       return MainMenuItems::makeMenu(QStringLiteral("Change Case"), MainMenus::changeCase);
                   }).inGroup(ContextMenuGroups::itemRename, 10);
    if (m_host.provider()->isLocal()) {
        const auto selection = m_host.selectedItems();
        const auto count = selection.size();
        // Only a single item is named, so first() is never called on an empty selection; three
        // items give “Compress 3 Items”.
        const QString compress = count == 1 ? QStringLiteral("Compress “%1”").arg(selection.first().name)
                                            : QStringLiteral("Compress %1 Items").arg(count);
        entries << E::command(compress, PaneCommands::compress).inGroup(ContextMenuGroups::itemCompress, 10)
                << E::submenu(QStringLiteral("Compress As"), [] {
                       return MainMenuItems::makeMenu(QStringLiteral("Compress As"), MainMenus::compressAs);
                   }).inGroup(ContextMenuGroups::itemCompress, 20);
    }
    return entries;
}

} // namespace Pallesk
