/*
 * Adds the Compress items to the context menu of a pane that shows local files. The set claims no
 * command id and performs nothing itself: its entries carry ids that another command set answers,
 * which also decides whether they are enabled.
 */
#include "CompressMenuEntries.h"

#include "ArchiveCommands.h"
#include "MainMenuItems.h"
#include "PaneCommandHost.h"

namespace Pallesk {

CompressMenuEntries::CompressMenuEntries(PaneCommandHost& host) : m_host(host) {}

void CompressMenuEntries::registerCommandSet()
{
    PaneCommandSets::add({QStringLiteral("archives.compress-entries"), QString(),
                          [](PaneCommandHost& host) { return std::make_unique<CompressMenuEntries>(host); }});
}

bool CompressMenuEntries::handles(const QString& id) const
{
    (void)id;
    return false;
}

void CompressMenuEntries::perform(const Command& command)
{
    (void)command;
}

QList<ContextMenuEntry> CompressMenuEntries::contextMenuEntries() const
{
    using E = ContextMenuEntry;
    // Only the provider is checked here; the finer rules belong to the set that handles the
    // command.
    if (!m_host.provider()->isLocal())
        return {};
    const auto selection = m_host.selectedItems();
    const auto count = selection.size();
    const QString compress = count == 1 ? QStringLiteral("Compress “%1”").arg(selection.first().name)
                                        : QStringLiteral("Compress %1 Items").arg(count);
    return {E::command(compress, ArchiveCommands::compress).inGroup(ContextMenuGroups::itemCompress, 10),
            E::submenu(QStringLiteral("Compress As"), [] {
                // The submenu is built by this function when it is called, from the same items as
                // the main menu's.
                return MainMenuItems::makeMenu(QStringLiteral("Compress As"), MainMenus::compressAs);
            }).inGroup(ContextMenuGroups::itemCompress, 20)};
}

} // namespace Pallesk
