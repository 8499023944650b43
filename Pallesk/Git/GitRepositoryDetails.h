#pragma once

#include "GitCommitSummary.h"

#include <QString>

#include <optional>

namespace Pallesk {

// What the repository's details show beside its status: the remote the branch follows (or the one remote
// there is), its address without any user part, the newest commit and the number of stash entries. Empty:
// nothing known and no stashes.
struct GitRepositoryDetails {
    std::optional<QString> remoteName;
    std::optional<QString> remoteURL;
    std::optional<GitCommitSummary> lastCommit;
    int stashCount = 0;

    friend bool operator==(const GitRepositoryDetails&, const GitRepositoryDetails&) = default;
};

} // namespace Pallesk
