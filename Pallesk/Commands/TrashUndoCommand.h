#pragma once

#include "FileMove.h"
#include "FileSystemProvider.h"
#include "FileUndoCommand.h"

#include <QList>
#include <QMutex>

#include <memory>

namespace Pallesk {

// "Move to Trash". Undo moves each item from the Trash back to its old path, the last first, and drops the
// trash record of this computer's Trash so the item no longer shows there; redo moves the items to the Trash
// again (each gets a new record, and maybe a new name there). Each stops at its first failure.
class TrashUndoCommand : public FileUndoCommand {
public:
    static inline const QString actionName = QStringLiteral("Move to Trash");

    TrashUndoCommand(QList<FileMove> moves, FileSystemProviderPtr provider);

protected:
    void undoOperation() override;
    void redoOperation() override;

private:
    // From the old path to the path in the Trash (redo puts the new place there), and whether the item is in
    // the Trash now, so that after a partial failure each step only touches the items it concerns. Read and
    // changed by the operations, which run one after another off the main thread.
    struct State {
        QMutex mutex;
        QList<FileMove> moves;
        QList<bool> inTrash;
    };

    [[nodiscard]] static QList<FileMove> movesOf(State& state);
    [[nodiscard]] static QStringList pathsOf(State& state);
    [[nodiscard]] static bool isInTrash(State& state, qsizetype index);

    std::shared_ptr<State> m_state;
    FileSystemProviderPtr m_provider;
};

} // namespace Pallesk
