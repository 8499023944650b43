#pragma once

#include "GitBlockedFile.h"

#include <QList>
#include <QString>

namespace Pallesk {

// What went wrong in a failed pull or push, read from git's own message (git runs in the C locale, so the
// phrases are the English ones): files in the way (listed with the reason of each), branches that have
// diverged, a push the remote refused, or anything else. Pure functions over the text.
struct GitCommandProblem {
    enum class Kind { filesInTheWay, branchesHaveDiverged, pushRejected, other };

    Kind kind = Kind::other;
    // In git's order; empty unless kind is filesInTheWay.
    QList<GitBlockedFile> blockedFiles;

    [[nodiscard]] static GitCommandProblem of(const QString& message);
    // The tab-indented paths under each "would be overwritten by" or "would be removed by" line.
    [[nodiscard]] static QList<GitBlockedFile> parseBlockedFiles(const QString& message);
    // The first of: blocked files, a fast-forward that was impossible, a rejected push; else other.
    [[nodiscard]] static Kind classifyKind(const QString& message, bool hasBlockedFiles);

    friend bool operator==(const GitCommandProblem&, const GitCommandProblem&) = default;
};

} // namespace Pallesk
