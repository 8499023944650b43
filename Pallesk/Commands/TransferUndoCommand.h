#pragma once

#include "FileMove.h"
#include "FileUndoCommand.h"
#include "TransferRequest.h"

#include <QList>
#include <QPointer>
#include <QUndoStack>

namespace Pallesk {

class TransferQueue;

// A copy, or a move between two providers, that a transfer job completed. Undo of a copy moves the copies to
// the destination's Trash; undo of a move queues moves back into the folders the items came from, each under
// the name it had there. Redo queues the transfer again for the items concerned; that job registers its own
// undo when it ends, so this entry leaves the stack once redone.
class TransferUndoCommand : public FileUndoCommand {
public:
    TransferUndoCommand(TransferRequest request, QList<FileMove> completedMoves, const QString& actionName,
                        QUndoStack* undoStack, TransferQueue* queue);

    // The reverse moves of a move between providers: one request per folder the items came from.
    [[nodiscard]] static QList<TransferRequest> reverseMoveRequests(const TransferRequest& request,
                                                                    const QList<FileMove>& completedMoves);
    // The request that runs the transfer again for the completed items.
    [[nodiscard]] static TransferRequest redoRequest(const TransferRequest& request,
                                                     const QList<FileMove>& completedMoves);

protected:
    void undoOperation() override;
    void redoOperation() override;

private:
    TransferRequest m_request;
    QList<FileMove> m_moves;
    QPointer<QUndoStack> m_undoStack;
    QPointer<TransferQueue> m_queue;
};

} // namespace Pallesk
