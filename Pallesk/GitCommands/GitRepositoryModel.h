#pragma once

#include "GitRepositoryDetails.h"
#include "GitStatus.h"

#include <QDateTime>
#include <QString>

namespace Pallesk {

// What the repository popover shows: the pane's status when it opened, which of its commands can run, and
// the details read for it. A plain value; the popover is made anew each time.
struct GitRepositoryModel {
    GitStatus status;
    bool canCommit = false;
    bool canPull = false;
    bool canPush = false;
    GitRepositoryDetails details;

    // "1 to push, 3 to pull", or "Up to date".
    [[nodiscard]] QString syncSummary() const;
    // "1 conflicted, 2 modified, 1 not in Git", or "None"; folders holding changes are not counted.
    [[nodiscard]] QString changesSummary() const;
    [[nodiscard]] bool hasConflicts() const;
    // "host/path" of a remote address that parses, the address itself otherwise, "None" without one.
    [[nodiscard]] QString remoteText() const;
    // "4 sets of changes set aside"; empty without stash entries.
    [[nodiscard]] QString stashText() const;
    // "a1b2c3d · Author · 2 hours ago".
    [[nodiscard]] QString lastCommitLine(const QDateTime& now) const;
};

// A date relative to now in words: "just now", "5 minutes ago", "2 hours ago", "yesterday", "3 days ago",
// "last week", "2 months ago", "last year"; the future reads "in 2 hours".
[[nodiscard]] QString relativeDateText(const QDateTime& date, const QDateTime& now);

} // namespace Pallesk
