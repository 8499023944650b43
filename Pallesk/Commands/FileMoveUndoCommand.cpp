/*
 * Keeps the moves in the order they were made and runs either that list or its reverse through one
 * shared perform(), which hands the work to FileUndo.
 */
#include "FileMoveUndoCommand.h"

#include "FileUndo.h"

#include <algorithm>

namespace Pallesk {

FileMoveUndoCommand::FileMoveUndoCommand(QList<FileMove> moves, FileSystemProviderPtr provider,
                                         const QString& actionName)
    : FileUndoCommand(actionName), m_moves(std::move(moves)), m_provider(std::move(provider))
{}

// The order matters when moves build on each other: a→tmp, b→a, tmp→b becomes b→tmp, a→b, tmp→a,
// where each step finds its destination already vacated.
QList<FileMove> FileMoveUndoCommand::reversed(const QList<FileMove>& moves)
{
    QList<FileMove> result;
    result.reserve(moves.size());
    for (auto it = moves.crbegin(); it != moves.crend(); ++it)
        result.append({it->destinationPath, it->sourcePath});
    return result;
}

void FileMoveUndoCommand::undoOperation()
{
    // An empty list has nothing to give back: it leaves the stack once undone.
    if (m_moves.isEmpty())
        setObsolete(true);
    perform(reversed(m_moves));
}

void FileMoveUndoCommand::redoOperation()
{
    perform(m_moves);
}

void FileMoveUndoCommand::perform(const QList<FileMove>& moves)
{
    auto provider = m_provider;
    FileUndo::shared().performAndAnnounce(
        [provider, moves] {
            for (const auto& move : moves)
                provider->moveItem(move.sourcePath, move.destinationPath);
        },
        provider,
        [moves] {
            // Both ends of each move are listed, because one folder loses an entry and the other
            // gains one.
            QStringList paths;
            for (const auto& move : moves)
                paths << move.sourcePath << move.destinationPath;
            return paths;
        });
}

} // namespace Pallesk
