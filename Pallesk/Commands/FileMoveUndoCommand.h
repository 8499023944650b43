#pragma once

#include "FileMove.h"
#include "FileSystemProvider.h"
#include "FileUndoCommand.h"

#include <QList>

namespace Pallesk {

// Moves inside one provider. Undo moves the items back, the last move first (a→x, b→y gives y→b, x→a);
// redo makes the moves again in their order. Each stops at its first failure.
class FileMoveUndoCommand : public FileUndoCommand {
public:
    FileMoveUndoCommand(QList<FileMove> moves, FileSystemProviderPtr provider, const QString& actionName);

    // The moves in reverse order, each turned around.
    [[nodiscard]] static QList<FileMove> reversed(const QList<FileMove>& moves);

protected:
    void undoOperation() override;
    void redoOperation() override;

private:
    void perform(const QList<FileMove>& moves);

    QList<FileMove> m_moves;
    FileSystemProviderPtr m_provider;
};

} // namespace Pallesk
