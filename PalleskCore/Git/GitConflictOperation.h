#pragma once

#include <QHashFunctions>

namespace Pallesk {

// The operation that stopped on conflicts: a merge, a rebase, a cherry-pick, a revert, or putting changes
// that were set aside back (stash).
enum class GitConflictOperation { merge, rebase, cherryPick, revert, stash };

inline size_t qHash(GitConflictOperation operation, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(operation), seed);
}

// The index stage that holds the user's own version: 2 for merge, cherry-pick and revert; 3 for rebase and
// stash, where git replays the other side onto what it takes as its base.
[[nodiscard]] constexpr int yourStage(GitConflictOperation operation)
{
    return operation == GitConflictOperation::rebase || operation == GitConflictOperation::stash ? 3 : 2;
}

// The stage of the version being brought in: the other of 2 and 3.
[[nodiscard]] constexpr int incomingStage(GitConflictOperation operation)
{
    return yourStage(operation) == 2 ? 3 : 2;
}

} // namespace Pallesk
