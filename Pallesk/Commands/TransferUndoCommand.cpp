/*
 * Undoes and redoes a finished transfer, working from the original request and the list of items
 * that completed. Undoing a move goes through the transfer queue as reverse moves, while undoing a
 * copy trashes the copies through FileUndo. Redo puts a new job on the queue and retires this
 * command. The queue and the undo stack are held by weak pointers, so either may be gone by the
 * time the user acts.
 */
#include "TransferUndoCommand.h"

#include "FileUndo.h"
#include "ProviderPath.h"
#include "TransferQueue.h"

#include <QHash>

#include <memory>

namespace Pallesk {

TransferUndoCommand::TransferUndoCommand(TransferRequest request, QList<FileMove> completedMoves,
                                         const QString& actionName, QUndoStack* undoStack,
                                         TransferQueue* queue)
    : FileUndoCommand(actionName), m_request(std::move(request)), m_moves(std::move(completedMoves)),
      m_undoStack(undoStack), m_queue(queue)
{}

// Groups the items by original folder. Moves of /a/x to /t/x, /a/y to /t/y 2 and /b/z to /t/z give
// two requests: one into /a with two paths, where "/t/y 2" is mapped back to the name "y", and one
// into /b.
QList<TransferRequest> TransferUndoCommand::reverseMoveRequests(const TransferRequest& request,
                                                                const QList<FileMove>& completedMoves)
{
    QList<TransferRequest> requests;
    QHash<QString, qsizetype> indexByFolder;
    for (const auto& move : completedMoves) {
        // An item whose source path has no parent goes back to the source provider's root.
        const auto folder =
            ProviderPath::parent(move.sourcePath).value_or(request.sourceProvider->rootPath());
        auto index = indexByFolder.value(folder, -1);
        if (index < 0) {
            index = requests.size();
            indexByFolder.insert(folder, index);
            requests.append(
                {TransferKind::move, {}, request.destinationProvider, folder, request.sourceProvider, {}});
        }
        // Looked up by index on each pass, since an append may relocate the list's elements.
        auto& reverse = requests[index];
        reverse.sourcePaths.append(move.destinationPath);
        const auto originalName = ProviderPath::lastComponent(move.sourcePath);
        if (ProviderPath::lastComponent(move.destinationPath) != originalName)
            reverse.destinationNames.insert(move.destinationPath, originalName);
    }
    return requests;
}

TransferRequest TransferUndoCommand::redoRequest(const TransferRequest& request,
                                                 const QList<FileMove>& completedMoves)
{
    auto redo = request;
    redo.sourcePaths.clear();
    // Names chosen for the first run are not carried over; kind, providers and destination folder
    // are.
    redo.destinationNames.clear();
    for (const auto& move : completedMoves)
        redo.sourcePaths.append(move.sourcePath);
    return redo;
}

void TransferUndoCommand::undoOperation()
{
    if (m_request.kind == TransferKind::move) {
        if (!m_queue)
            return;
        for (const auto& reverse : reverseMoveRequests(m_request, m_moves)) {
            if (!reverse.sourcePaths.isEmpty())
                m_queue->add(std::make_shared<TransferJob>(reverse));
        }
        return;
    }
    // The closures capture copies instead of this, so they do not depend on the command staying
    // alive.
    auto provider = m_request.destinationProvider;
    QStringList copies;
    for (const auto& move : m_moves)
        copies.append(move.destinationPath);
    FileUndo::shared().performAndAnnounce(
        [provider, copies] {
            for (const auto& path : copies)
                (void)provider->moveToTrash(path);
        },
        provider, [copies] { return copies; });
}

void TransferUndoCommand::redoOperation()
{
    // QUndoStack deletes a command that is obsolete after its redo; the new job receives the stack
    // for its own entry.
    setObsolete(true);
    const auto redo = redoRequest(m_request, m_moves);
    if (m_queue && !redo.sourcePaths.isEmpty())
        m_queue->add(std::make_shared<TransferJob>(redo, m_undoStack.data()));
}

} // namespace Pallesk
