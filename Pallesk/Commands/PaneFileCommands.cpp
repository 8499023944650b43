/*
 * Decides which file commands the pane answers, when they are enabled, and carries them out. The
 * selection, the shown folder and the provider are read from the host at each call, so the answers
 * follow the pane's present state. Copies and moves, whether from the selection or the clipboard,
 * meet in enqueueTransferJob, which wraps them as jobs for the transfer queue; it is static, so
 * that drops can use it too.
 */
#include "PaneFileCommands.h"

#include "Defaults.h"
#include "FilePasteboard.h"
#include "FileUndo.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "PaneCommandHost.h"
#include "PaneCommands.h"
#include "TransferJob.h"
#include "TransferQueue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace Pallesk {

// Null services are replaced at each use by queue(), clipboard() and defaults(), not here.
PaneFileCommands::PaneFileCommands(PaneCommandHost& host, Services services, QObject* parent)
    : QObject(parent), m_host(host), m_services(services)
{}

const QStringList& PaneFileCommands::commandIDs()
{
    namespace C = PaneCommands;
    // handles looks ids up in this list, so a command added to isEnabled and perform must be
    // entered here as well to be claimed.
    static const QStringList ids{C::copyToOtherPane, C::moveToOtherPane,
                                 C::duplicate,       C::paste,
                                 C::moveItemsHere,   C::copy,
                                 C::newFolder,       C::newFile,
                                 C::moveToTrash,     C::deleteImmediately,
                                 C::renameSelection, C::getInfo,
                                 C::copyURL,         C::openInTerminal};
    return ids;
}

bool PaneFileCommands::handles(const QString& id) const
{
    // Get Info and New Folder are also in the list, so their conditions have to come before the
    // lookup, which would claim them everywhere.
    if (id == PaneCommands::getInfo)
        return canGetInfo();
    // A folder that holds no files takes no folders either: New Folder there is left to a set of the
    // pane's provider (an object store's new bucket), or to none.
    if (id == PaneCommands::newFolder)
        return m_host.filesAllowed();
    return commandIDs().contains(id);
}

bool PaneFileCommands::isEnabled(const QString& id) const
{
    namespace C = PaneCommands;
    const auto& host = m_host;
    const bool writable = !host.isReadOnly();
    const bool plainFiles = !host.isManaged() && host.filesAllowed();
    const bool selection = host.hasSelection();
    const bool results = host.isShowingSearchResults();
    const bool local = host.provider()->isLocal();
    // In a managed place one selected folder disables removal of the whole selection; elsewhere
    // folders can be removed like files.
    if (id == C::moveToTrash || id == C::deleteImmediately) {
        const auto selected = host.selectedItems();
        const bool noSelectedFolder = std::none_of(selected.begin(), selected.end(),
                                                   [](const FileItem& item) { return item.isFolder(); });
        return writable && selection && (!host.isManaged() || noSelectedFolder);
    }
    // Duplicates go into the shown folder, which need not be where a search result lies, so
    // results are excluded here but not for renaming.
    if (id == C::duplicate)
        return writable && plainFiles && !results && selection;
    if (id == C::renameSelection)
        return writable && plainFiles && selection;
    if (id == C::newFolder)
        return writable && !host.isManaged() && !results;
    if (id == C::newFile)
        return writable && plainFiles && !results;
    if (id == C::copy)
        return local && selection;
    if (id == C::paste || id == C::moveItemsHere)
        return writable && plainFiles && !results &&
               !FilePasteboard::fileURLs(clipboard().mimeData()).isEmpty();
    if (id == C::copyURL)
        return !local && !selectionURLs().isEmpty();
    if (id == C::openInTerminal)
        return canOpenInTerminal(*host.provider()) && (!results || selection);
    if (id == C::copyToOtherPane)
        return plainFiles && selection && host.otherPaneReceivesTransfers();
    // Unlike a copy, a move takes the items out of this pane's folder, so this side must be
    // writable too.
    if (id == C::moveToOtherPane)
        return writable && plainFiles && selection && host.otherPaneReceivesTransfers();
    // Of the ids in commandIDs only Get Info gets here; its condition was already tested in
    // handles.
    return true;
}

// Nothing here asks isEnabled, so the single commands guard themselves against an empty selection
// or an absent other pane. An unknown id does nothing.
void PaneFileCommands::perform(const Command& command)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    namespace C = PaneCommands;
    const auto& id = command.id;
    if (id == C::copyToOtherPane)
        transferSelectionToOtherPane(TransferKind::copy);
    else if (id == C::moveToOtherPane)
        transferSelectionToOtherPane(TransferKind::move);
    else if (id == C::duplicate)
        duplicate();
    else if (id == C::paste)
        transferPasteboardItemsHere(TransferKind::copy);
    else if (id == C::moveItemsHere)
        transferPasteboardItemsHere(TransferKind::move);
    else if (id == C::copy)
        copy();
    else if (id == C::newFolder)
        createNewFolder();
    else if (id == C::newFile)
        createNewFile();
    else if (id == C::moveToTrash)
        moveToTrash();
    else if (id == C::deleteImmediately) {
        if (const auto items = m_host.selectedItems(); !items.isEmpty())
            confirmPermanentDeletion(items);
    } else if (id == C::renameSelection)
        renameSelection();
    else if (id == C::getInfo)
        getInfo();
    else if (id == C::copyURL)
        copyURL();
    else if (id == C::openInTerminal)
        openInTerminal();
}

TransferQueue& PaneFileCommands::queue() const
{
    return m_services.queue ? *m_services.queue : TransferQueue::shared();
}

QClipboard& PaneFileCommands::clipboard() const
{
    return m_services.clipboard ? *m_services.clipboard : *QGuiApplication::clipboard();
}

Defaults& PaneFileCommands::defaults() const
{
    return m_services.defaults ? *m_services.defaults : Defaults::standard();
}

void PaneFileCommands::enqueueTransferJob(TransferKind kind, const QStringList& sourcePaths,
                                          const FileSystemProviderPtr& sourceProvider,
                                          const QString& destinationFolder,
                                          const FileSystemProviderPtr& destinationProvider, QWidget* window,
                                          TransferQueue& queue)
{
    if (sourcePaths.isEmpty())
        return;
    // The queue is attached to the undo handling before the job is added, so that this is in place
    // when the job can start. The window determines which undo stack the job gets.
    FileUndo::shared().attach(queue);
    TransferRequest request{kind, sourcePaths, sourceProvider, destinationFolder, destinationProvider, {}};
    queue.add(std::make_shared<TransferJob>(std::move(request), FileUndo::undoStack(window)));
}

void PaneFileCommands::transferSelectionToOtherPane(TransferKind kind)
{
    auto* other = m_host.otherPane();
    if (!other)
        return;
    enqueueTransferJob(kind, m_host.selectedItemPaths(), m_host.provider(), other->currentPath(),
                       other->provider(), m_host.window(), queue());
}

void PaneFileCommands::duplicate()
{
    // Source and destination are the same provider, so the job copies the items within it, into
    // the shown folder.
    enqueueTransferJob(TransferKind::copy, m_host.selectedItemPaths(), m_host.provider(),
                       m_host.currentPath(), m_host.provider(), m_host.window(), queue());
}

void PaneFileCommands::transferPasteboardItemsHere(TransferKind kind)
{
    // The clipboard supplies file URLs, so the source is this computer whatever the pane shows:
    // pasting into a server's folder transfers local files to it.
    const auto paths = FilePasteboard::filePaths(clipboard().mimeData());
    enqueueTransferJob(kind, paths, LocalFileSystemProvider::thisComputer(), m_host.currentPath(),
                       m_host.provider(), m_host.window(), queue());
}

void PaneFileCommands::copy()
{
    // Paths of a server must not become file URLs, which would name files of this computer
    // instead. The clipboard takes ownership of the data it is given.
    if (!m_host.provider()->isLocal())
        return;
    clipboard().setMimeData(FilePasteboard::makeData(m_host.selectedItemPaths()));
}

} // namespace Pallesk
