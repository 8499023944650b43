#pragma once

#include "GitBlockedFile.h"
#include "GitChange.h"
#include "GitFileState.h"
#include "GitStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// What the pane says when a pull or push fails in a way the user can act on: a title, plain words on why and
// what to do, the files involved with the problem of each, git's own message, and at most one way out.
struct GitProblemReport {
    struct File {
        QString relativePath;
        GitFileState state = GitFileState::modified;
        QString problem;

        friend bool operator==(const File&, const File&) = default;
    };
    struct Action {
        QString title;
        std::function<void()> perform;
    };

    QString title;
    QString explanation;
    QList<File> files;
    std::optional<QString> gitMessage;
    std::optional<Action> action;

    // The report of a failed pull or push from git's message, the command's title and the repository's
    // status. setChangesAsideAndPull is the way out of files in the way that are all changed here (with an
    // upstream to pull from).
    [[nodiscard]] static GitProblemReport of(const QString& gitMessage, const QString& title,
                                             const GitStatus& status,
                                             std::function<void()> setChangesAsideAndPull = {});
    [[nodiscard]] static GitProblemReport filesInTheWay(const QList<GitBlockedFile>& files,
                                                        const QString& title, const QString& gitMessage,
                                                        const GitStatus& status,
                                                        std::function<void()> setChangesAsideAndPull);
    // A pull that set changes aside and found them clashing when it put them back.
    [[nodiscard]] static GitProblemReport changesClash(const QList<GitChange>& conflicted,
                                                       const QString& upstreamBranch,
                                                       std::function<void()> resolveConflicts);
    // "The commit", "The commits" (none) or "The 3 commits".
    [[nodiscard]] static QString commitPhrase(qint64 commitsBehind);
};

// The titles of the pane's pull and push ("Nothing was pulled from origin/main").
namespace GitProblemTitles {
[[nodiscard]] QString pull(const GitStatus& status);
[[nodiscard]] QString push(const GitStatus& status);
// The upstream branch, or "the remote" without one.
[[nodiscard]] QString target(const GitStatus& status);
} // namespace GitProblemTitles

} // namespace Pallesk
