/*
 * Answers whether the pane's general menu commands apply, how they are titled, and carries them
 * out. handles, isEnabled and updateItem read the host's present state on each call, and perform
 * sends the command's id to the matching method. Most of the decisions are made by stateless
 * helpers that get the provider, selection and current folder, so a check and its action can put
 * the same question. The clipboard, favorites and cloud backend come from the services passed in,
 * or from shared defaults where none was given.
 */
#include "PaneMenuCommands.h"

#include "EmailShare.h"
#include "FilePasteboard.h"
#include "Jobs.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "PaneMenuQueries.h"
#include "SavedServerStore.h"
#include "SelectionText.h"
#include "ShowInFiles.h"
#include "SidebarFavoriteStore.h"
#include "VolumeEject.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace Pallesk {

namespace C = PaneCommands;

PaneMenuCommands::PaneMenuCommands(PaneCommandHost& host, Services services, QObject* parent)
    : QObject(parent), m_host(host), m_services(std::move(services))
{}

const QStringList& PaneMenuCommands::commandIDs()
{
    static const QStringList ids{C::copyPath,         C::copyName,           C::selectAll,
                                 C::deselectAllItems, C::invertSelection,    C::showGoToFolder,
                                 C::showInFinder,     C::shareSelection,     C::addToSidebar,
                                 C::ejectVolume,      C::downloadCloudItems, C::removeCloudDownloads};
    return ids;
}

bool PaneMenuCommands::handles(const QString& id) const
{
    // Go to Folder is claimed only when there is something to present it with, although commandIDs
    // lists it in either case.
    if (id == C::showGoToFolder)
        return bool(m_services.presentQuickOpen);
    return commandIDs().contains(id);
}

// Where no selection is required, the command works on the folder on show. Every id in commandIDs
// has its own rule here; a new command needs one too, or it falls through to the last line and is
// always enabled.
bool PaneMenuCommands::isEnabled(const QString& id) const
{
    const auto& host = m_host;
    const bool selection = host.hasSelection();
    const bool local = host.provider()->isLocal();
    // The conditional covers the whole || expression: search results and managed places need a
    // selection, while an ordinary folder can give its own path.
    if (id == C::copyPath)
        return host.isShowingSearchResults() || host.isManaged() ? selection : true;
    if (id == C::copyName)
        return host.isManaged() ? selection : true;
    if (id == C::selectAll || id == C::invertSelection)
        return !host.items().isEmpty();
    if (id == C::deselectAllItems)
        return selection;
    if (id == C::showGoToFolder)
        return !host.isManaged() && !host.isTaggedItemsRoot();
    if (id == C::showInFinder)
        return local && (!host.isShowingSearchResults() || selection);
    // Sharing hands the files to the mail composer: without xdg-email there is nothing to share with.
    if (id == C::shareSelection)
        return local && !host.isManaged() && selection && EmailShare::program().has_value();
    // Asks the same question as addToSidebar, so the command is enabled just when there is
    // something to add.
    if (id == C::addToSidebar)
        return !PaneMenuQueries::sidebarFavoritesForSelection(*host.provider(), host.selectedItems(),
                                                              host.currentPath(), SavedServerStore::shared())
                    .isEmpty();
    // A server counts by itself; otherwise a volume has to be found from the selection or the
    // current folder.
    if (id == C::ejectVolume)
        return PaneMenuQueries::isServer(*host.provider()) ||
               PaneMenuQueries::currentVolume(*host.provider(), host.selectedItems(), host.currentPath());
    if (id == C::downloadCloudItems)
        return CloudFiles::canDownload(cloudItems());
    if (id == C::removeCloudDownloads)
        return CloudFiles::canRemoveDownloads(cloudItems());
    return true;
}

QList<ContextMenuEntry> PaneMenuCommands::contextMenuEntries() const
{
    // Without cloud items in the selection, the whole group stays away, its separator included.
    if (cloudItems().isEmpty())
        return {};
    using E = ContextMenuEntry;
    const auto& group = ContextMenuGroups::itemCloud;
    return {E::separator().inGroup(group, 0),
            E::command(QStringLiteral("Download Now"), C::downloadCloudItems).inGroup(group, 10),
            E::command(QStringLiteral("Remove Download"), C::removeCloudDownloads).inGroup(group, 20)};
}

// Only menu items have their titles set here; a shortcut or any other kind is left as it came.
void PaneMenuCommands::updateItem(CommandItem& item) const
{
    if (item.kind != CommandItem::Kind::menuItem)
        return;
    // A managed place offers names instead of paths, so the same command id appears under another
    // title.
    if (item.id == C::copyPath)
        item.title = m_host.isManaged() ? QStringLiteral("Copy Name") : QStringLiteral("Copy Path");
    else if (item.id == C::ejectVolume)
        item.title = PaneMenuQueries::ejectMenuTitle(
            *m_host.provider(),
            PaneMenuQueries::currentVolume(*m_host.provider(), m_host.selectedItems(), m_host.currentPath()));
}

void PaneMenuCommands::perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    const auto& id = command.id;
    // Select All is expressed as inverting an empty selection: with 3 items, that gives rows 0, 1
    // and 2.
    if (id == C::copyPath)
        copyPath();
    else if (id == C::copyName)
        copyName();
    else if (id == C::selectAll)
        m_host.selectRows(PaneMenuQueries::invertedRows({}, int(m_host.items().size())));
    else if (id == C::deselectAllItems)
        m_host.selectRows({});
    else if (id == C::invertSelection)
        invertSelection();
    else if (id == C::showGoToFolder)
        showGoToFolder();
    else if (id == C::showInFinder)
        showInFiles();
    else if (id == C::shareSelection)
        shareSelection();
    else if (id == C::addToSidebar)
        addToSidebar();
    else if (id == C::ejectVolume)
        ejectVolume();
    else if (id == C::downloadCloudItems)
        performCloudOperation(CloudFiles::Operation::download);
    else if (id == C::removeCloudDownloads)
        performCloudOperation(CloudFiles::Operation::removeDownload);
}

QClipboard& PaneMenuCommands::clipboard() const
{
    return m_services.clipboard ? *m_services.clipboard : *QGuiApplication::clipboard();
}

SidebarFavoriteStore& PaneMenuCommands::favorites() const
{
    return m_services.favorites ? *m_services.favorites : SidebarFavoriteStore::shared();
}

// The system backend is created on first use and then shared by all instances, so the returned
// reference stays valid after the call. A backend passed in must live as long as this object uses
// it.
CloudFileBackend& PaneMenuCommands::cloud() const
{
    if (m_services.cloud)
        return *m_services.cloud;
    static const auto system = CloudFileBackend::system();
    return *system;
}

void PaneMenuCommands::copyPath()
{
    clipboard().setMimeData(FilePasteboard::makeTextData(
        SelectionText::copyPathText(*m_host.provider(), m_host.selectedItems(), m_host.currentPath())));
}

void PaneMenuCommands::copyName()
{
    clipboard().setMimeData(FilePasteboard::makeTextData(
        SelectionText::copyNameText(m_host.selectedItems(), m_host.currentPath())));
}

// With 5 items and rows 1 and 3 selected, rows 0, 2 and 4 become the selection.
void PaneMenuCommands::invertSelection()
{
    m_host.selectRows(PaneMenuQueries::invertedRows(m_host.selectedRows(), int(m_host.items().size())));
}

void PaneMenuCommands::showGoToFolder()
{
    // Guards the call for a command that arrives without handles having been asked.
    if (!m_services.presentQuickOpen)
        return;
    m_services.presentQuickOpen(
        PaneMenuQueries::goToFolderText(*m_host.provider(), m_host.currentPath(), QDir::homePath()));
}

void PaneMenuCommands::showInFiles()
{
    if (!m_host.provider()->isLocal())
        return;
    QStringList paths = m_host.selectedItemPaths();
    // With nothing selected, the current folder itself is what gets shown.
    if (paths.isEmpty())
        paths.append(m_host.currentPath());
    ShowInFiles::show(paths, this);
}

void PaneMenuCommands::shareSelection()
{
    // What can be shared is decided by the query, not by the selection alone, so the list may be
    // empty although items are selected.
    const auto paths = PaneMenuQueries::shareablePaths(*m_host.provider(), m_host.selectedItems());
    if (paths.isEmpty())
        return;
    Jobs::run(
        this, [paths] { EmailShare::share(paths); },
        [this](JobResult<void>& result) {
            if (!result.hasValue())
                m_host.presentError(result.error());
        });
}

void PaneMenuCommands::addToSidebar()
{
    // Computed afresh instead of being kept from isEnabled, as the selection or the saved servers
    // may have changed since.
    const auto added = PaneMenuQueries::sidebarFavoritesForSelection(
        *m_host.provider(), m_host.selectedItems(), m_host.currentPath(), SavedServerStore::shared());
    if (added.isEmpty())
        return;
    favorites().insertFavorites(added);
}

void PaneMenuCommands::ejectVolume()
{
    const auto provider = m_host.provider();
    // The server test comes first: a server is disconnected through the host and never reaches the
    // volume code below.
    if (PaneMenuQueries::isServer(*provider)) {
        m_host.disconnectServer();
        return;
    }
    const auto volume =
        PaneMenuQueries::currentVolume(*provider, m_host.selectedItems(), m_host.currentPath());
    if (volume)
        VolumeEject::eject(*volume, volume->name, m_host.window());
}

// Worked out anew from the present selection on each call. The enabled state, the context menu and
// the operation itself all rest on this list, so they follow the same rule.
QList<CloudFiles::CloudItem> PaneMenuCommands::cloudItems() const
{
    return CloudFiles::cloudItems(cloud(), m_host.provider()->isLocal(), m_host.selectedItems());
}

void PaneMenuCommands::performCloudOperation(CloudFiles::Operation operation)
{
    const auto items = cloudItems();
    if (items.isEmpty())
        return;
    // A returned text is the reason for a refusal and goes to the status line, not into an alert.
    // Without one, the folder is reloaded so that the items show their new state.
    if (const auto refusal = CloudFiles::perform(cloud(), operation, items))
        m_host.showStatusText(*refusal);
    else
        m_host.reloadFolder();
}

} // namespace Pallesk
