/*
 * Turns the message of a failed pull or push into a report that a view can show.
 * GitProblemReport::of asks GitCommandProblem which kind of failure the message describes and
 * writes the explanation for that kind, handing files that block a pull on to filesInTheWay.
 * changesClash is a separate way in, for a pull that went through but left conflicts, so it parses
 * no message. Nothing here keeps state: each report is built from the arguments alone, and a
 * callback passed in either becomes the report's action or is dropped.
 */
#include "GitProblemReport.h"

#include "FileSortOrder.h"
#include "GitCommandProblem.h"
#include "PlatformWords.h"

#include <algorithm>

namespace Pallesk {

namespace GitProblemTitles {

QString target(const GitStatus& status)
{
    return status.upstreamBranch.value_or(QStringLiteral("the remote"));
}

QString pull(const GitStatus& status)
{
    return QStringLiteral("Nothing was pulled from ") + status.upstreamBranch.value_or(QString());
}

QString push(const GitStatus& status)
{
    return QStringLiteral("Nothing was pushed to ") + target(status);
}

} // namespace GitProblemTitles

QString GitProblemReport::commitPhrase(qint64 commitsBehind)
{
    if (commitsBehind == 1)
        return QStringLiteral("The commit");
    // Takes 0 and anything below, as 1 has already returned, so a status with nothing behind gives
    // "The commits" and not "The 0 commits".
    if (commitsBehind < 2)
        return QStringLiteral("The commits");
    return QStringLiteral("The ") + QString::number(commitsBehind) + QStringLiteral(" commits");
}

GitProblemReport GitProblemReport::of(const QString& gitMessage, const QString& title,
                                      const GitStatus& status, std::function<void()> setChangesAsideAndPull)
{
    const GitCommandProblem problem = GitCommandProblem::of(gitMessage);
    const QString target = GitProblemTitles::target(status);
    GitProblemReport report;
    report.title = title;
    switch (problem.kind) {
    // The one kind that can use setChangesAsideAndPull; the other cases drop the callback and
    // leave the report without an action.
    case GitCommandProblem::Kind::filesInTheWay:
        return filesInTheWay(problem.blockedFiles, title, gitMessage, status,
                             std::move(setChangesAsideAndPull));
    case GitCommandProblem::Kind::branchesHaveDiverged:
        report.explanation =
            QStringLiteral("This branch and ") + target +
            QStringLiteral(" both have new commits, so they need to be merged or rebased. "
                           "Pallesk only pulls when the branch can simply move ahead; finish "
                           "this in ") +
            PlatformWords::terminal() + QStringLiteral(".");
        report.gitMessage = gitMessage;
        break;
    case GitCommandProblem::Kind::pushRejected:
        report.explanation = target +
                             QStringLiteral(" has commits this branch doesn’t have yet. Bring them in with a "
                                            "pull, or a merge in ") +
                             PlatformWords::terminal() + QStringLiteral(", then push again.");
        report.gitMessage = gitMessage;
        break;
    // Git's words are the explanation itself here, so gitMessage stays unset. Filling it as well
    // would make GitProblemView repeat the same text behind its disclosure.
    case GitCommandProblem::Kind::other:
        report.explanation = gitMessage;
        break;
    }
    return report;
}

GitProblemReport GitProblemReport::filesInTheWay(const QList<GitBlockedFile>& files, const QString& title,
                                                 const QString& gitMessage, const GitStatus& status,
                                                 std::function<void()> setChangesAsideAndPull)
{
    QList<GitBlockedFile> sorted = files;
    // Files changed here come first, and files with the same reason go by compareNames: a changed
    // z.txt is listed ahead of an untracked a.txt. Files that compare equal keep the order they
    // came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GitBlockedFile& a, const GitBlockedFile& b) {
        if (a.reason != b.reason)
            return a.reason == GitBlockedFile::Reason::changedHere;
        return compareNames(a.relativePath, b.relativePath) < 0;
    });
    GitProblemReport report;
    report.title = title;
    report.gitMessage = gitMessage;
    bool hasUntracked = false;
    for (const auto& file : sorted) {
        const bool changed = file.reason == GitBlockedFile::Reason::changedHere;
        // Once set, the flag stays set, so a single file that isn't changed here decides the
        // wording and rules out the action for the whole report.
        hasUntracked = hasUntracked || !changed;
        report.files.append(
            {file.relativePath, changed ? GitFileState::modified : GitFileState::untracked,
             changed ? QStringLiteral("Changed on both sides") : QStringLiteral("Not in Git here")});
    }
    const QString phrase = commitPhrase(status.commitsBehind);
    // The action needs three things: no untracked file in the way, a known upstream and a callback
    // to run. Two changed files and one untracked file therefore return here without a button. The
    // callback must be tested before it is moved into the action below, since a moved-from
    // std::function has no dependable state.
    if (hasUntracked || !status.upstreamBranch || !setChangesAsideAndPull) {
        report.explanation =
            phrase + QStringLiteral(" to pull would replace files you have here, so Git stopped "
                                    "before changing anything. Move or rename the files that "
                                    "aren’t in Git, then pull again.");
        return report;
    }
    report.explanation =
        phrase + QStringLiteral(" to pull change files you’ve also changed here, so Git stopped "
                                "before changing anything. Pallesk can set your changes aside, "
                                "pull, then put them back.");
    report.action = Action{QStringLiteral("Set Changes Aside and Pull"), std::move(setChangesAsideAndPull)};
    return report;
}

// Leaves gitMessage unset, as there is no failed command to quote, so the view shows no disclosure
// for this report.
GitProblemReport GitProblemReport::changesClash(const QList<GitChange>& conflicted,
                                                const QString& upstreamBranch,
                                                std::function<void()> resolveConflicts)
{
    QStringList paths;
    for (const auto& change : conflicted)
        paths.append(change.relativePath);
    // compareNames gives a signed result, which the lambda turns into the strict less-than that
    // std::sort requires.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
    GitProblemReport report;
    report.title = QStringLiteral("Your changes clash with ") + upstreamBranch;
    report.explanation = QStringLiteral("The pull went through, but some of your changes clash with it. Git "
                                        "marked both versions inside these files, and your changes are also "
                                        "kept in the stash.");
    for (const auto& path : paths)
        report.files.append({path, GitFileState::conflicted, QStringLiteral("Both versions marked inside")});
    report.action = Action{QStringLiteral("Resolve Conflicts…"), std::move(resolveConflicts)};
    return report;
}

} // namespace Pallesk
