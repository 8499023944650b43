/*
 * Moves trashed items back to their old places and into the Trash again. Both operations hand
 * FileUndo a closure that does the work and another that lists the paths to announce. The closures
 * share the State by shared pointer, so it outlives the command if need be, and its mutex guards
 * every access to the moves and their flags. The flags record progress item by item, which lets
 * the opposite operation pick up correctly after a partial failure.
 */
#include "TrashUndoCommand.h"

#include "FileUndo.h"
#include "TrashInfo.h"

namespace Pallesk {

TrashUndoCommand::TrashUndoCommand(QList<FileMove> moves, FileSystemProviderPtr provider)
    : FileUndoCommand(actionName), m_state(std::make_shared<State>()), m_provider(std::move(provider))
{
    m_state->moves = std::move(moves);
    // The command is created after the items were trashed, so every flag starts as true.
    m_state->inTrash = QList<bool>(m_state->moves.size(), true);
}

QList<FileMove> TrashUndoCommand::movesOf(State& state)
{
    QMutexLocker lock(&state.mutex);
    return state.moves;
}

bool TrashUndoCommand::isInTrash(State& state, qsizetype index)
{
    QMutexLocker lock(&state.mutex);
    return state.inTrash.at(index);
}

QStringList TrashUndoCommand::pathsOf(State& state)
{
    QStringList paths;
    for (const auto& move : movesOf(state))
        paths << move.sourcePath << move.destinationPath;
    return paths;
}

void TrashUndoCommand::undoOperation()
{
    auto state = m_state;
    auto provider = m_provider;
    FileUndo::shared().performAndAnnounce(
        [state, provider] {
            const auto moves = movesOf(*state);
            // With three items, if the last is restored and the middle one throws, the flags read
            // true, true, false. A redo then trashes only the third, and another undo retries the
            // first two.
            for (auto index = moves.size() - 1; index >= 0; --index) {
                if (!isInTrash(*state, index))
                    continue;
                const auto& move = moves.at(index);
                provider->moveItem(move.destinationPath, move.sourcePath);
                // The record is a file on this computer, so another provider's path must not be
                // used to unlink anything here.
                if (provider->isLocal())
                    TrashInfo::forget(move.destinationPath);
                // The lock is taken only after the slow move has succeeded, and the flag changes
                // only then.
                QMutexLocker lock(&state->mutex);
                state->inTrash[index] = false;
            }
        },
        provider, [state] { return pathsOf(*state); });
}

void TrashUndoCommand::redoOperation()
{
    auto state = m_state;
    auto provider = m_provider;
    // The folders of the earlier places in the Trash are announced too.
    auto before = std::make_shared<QStringList>(pathsOf(*state));
    FileUndo::shared().performAndAnnounce(
        [state, provider] {
            const auto moves = movesOf(*state);
            for (qsizetype index = 0; index < moves.size(); ++index) {
                if (isInTrash(*state, index))
                    continue;
                const auto trashed = provider->moveToTrash(moves.at(index).sourcePath);
                QMutexLocker lock(&state->mutex);
                // The Trash may give the item a new name, and the next undo must start from that
                // place.
                state->moves[index].destinationPath = trashed;
                state->inTrash[index] = true;
            }
        },
        provider, [state, before] { return *before + pathsOf(*state); });
}

} // namespace Pallesk
