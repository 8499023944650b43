#pragma once

#include <QHashFunctions>

namespace Pallesk {

// The Git badge state of a listed item. containsChanges marks a folder that holds changed items; the other
// states are an item's own.
enum class GitFileState { modified, added, renamed, deleted, untracked, conflicted, containsChanges };

inline size_t qHash(GitFileState state, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(state), seed);
}

} // namespace Pallesk
