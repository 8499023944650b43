#pragma once

#include <QByteArrayView>
#include <QHashFunctions>

#include <optional>

namespace Pallesk {

// The Git badge state of a listed item. containsChanges marks a folder that holds changed items; the other
// states are an item's own.
enum class GitFileState { modified, added, renamed, deleted, untracked, conflicted, containsChanges };

inline size_t qHash(GitFileState state, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(state), seed);
}

// The state of a two-character code of git's short status (index column, then work tree column): "??" is
// untracked; a "U" anywhere, "AA" and "DD" are conflicts; otherwise the work tree column decides, or the
// index column when the work tree column is a space (M and T modified, A added, R and C renamed, D deleted).
// Any other code (ignored items, a malformed code) has no state.
[[nodiscard]] std::optional<GitFileState> gitFileStateOfCode(QByteArrayView code);

} // namespace Pallesk
