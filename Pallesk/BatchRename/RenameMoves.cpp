/*
 * Runs a list of provider moves in order and records each one that returned normally. On an
 * exception it takes moves off the end of that record, reversing each, until no recorded move
 * leaves an item under a temporary name. The caller gets both the remaining record and the
 * exception, so an error does not mean that nothing was renamed.
 */
#include "RenameMoves.h"

#include "BatchRenamePlan.h"
#include "Error.h"
#include "ProviderPath.h"

namespace Pallesk {
namespace {

// A temporary path counts as left behind only when no recorded move starts from it: a→tmp, b→a
// gives true, and adding tmp→b makes it false.
bool leavesTemporaryName(const QList<FileMove>& completed)
{
    for (const FileMove& move : completed)
        if (RenameMoves::isTemporaryPath(move.destinationPath)) {
            const bool movedOn =
                std::any_of(completed.cbegin(), completed.cend(),
                            [&](const FileMove& later) { return later.sourcePath == move.destinationPath; });
            if (!movedOn)
                return true;
        }
    return false;
}

// The original name of the item now under a temporary path: the source of the move that put it there.
QString originalNameOf(const QList<FileMove>& completed, const QString& temporaryPath)
{
    for (const FileMove& move : completed)
        if (move.destinationPath == temporaryPath)
            return ProviderPath::lastComponent(move.sourcePath);
    return ProviderPath::lastComponent(temporaryPath);
}

} // namespace

bool RenameMoves::isTemporaryPath(const QString& path)
{
    return ProviderPath::lastComponent(path).startsWith(QLatin1String(BatchRenamePlan::temporaryPrefix));
}

RenameMoves RenameMoves::perform(FileSystemProvider& provider, const QList<FileMove>& moves)
{
    RenameMoves outcome;
    for (const FileMove& move : moves) {
        try {
            provider.moveItem(move.sourcePath, move.destinationPath, {});
            outcome.completed.append(move);
        } catch (...) {
            outcome.error = std::current_exception();
            break;
        }
    }
    if (!outcome.error)
        return outcome;
    // Each pass shortens the record and an empty one holds no temporary name, so the loop ends and
    // constLast() always has an element. If tmp→b fails after a→tmp, b→a, then a→b runs first,
    // which frees a for tmp→a.
    while (leavesTemporaryName(outcome.completed)) {
        const FileMove last = outcome.completed.constLast();
        try {
            provider.moveItem(last.destinationPath, last.sourcePath, {});
            outcome.completed.removeLast();
        } catch (const std::exception&) {
            QString hidden;
            for (const FileMove& move : outcome.completed)
                if (isTemporaryPath(move.destinationPath))
                    hidden = move.destinationPath;
            outcome.error = std::make_exception_ptr(GenericError(
                errorDescription(outcome.error),
                QStringLiteral("“%1” is left under the hidden name “%2”; Undo may put it back.")
                    .arg(originalNameOf(outcome.completed, hidden), ProviderPath::lastComponent(hidden))));
            break;
        }
    }
    return outcome;
}

} // namespace Pallesk
