// The problem reports of failed pulls and pushes, built from git's own messages (as this git prints them).
#include "GitProblemReport.h"

#include "PlatformWords.h"

#include <gtest/gtest.h>

using namespace Pallesk;

namespace {

GitStatus statusWith(std::optional<QString> upstream, qint64 behind = 0)
{
    GitStatus status;
    status.repositoryPath = QStringLiteral("/work/repo");
    status.branch = QStringLiteral("main");
    status.upstreamBranch = std::move(upstream);
    status.commitsBehind = behind;
    return status;
}

const QString changedMessage = QStringLiteral(
    "error: Your local changes to the following files would be overwritten by merge:\n\tf10.txt\n\tf2.txt\n"
    "Please commit your changes or stash them before you merge.\nAborting");
const QString bothMessage = QStringLiteral(
    "error: Your local changes to the following files would be overwritten by merge:\n\tb.txt\n"
    "Please commit your changes or stash them before you merge.\n"
    "error: The following untracked working tree files would be overwritten by merge:\n\ta.txt\n"
    "Please move or remove them before you merge.\nAborting");
const QString divergedMessage =
    QStringLiteral("hint: Diverging branches can't be fast-forwarded, you need to "
                   "either:\nfatal: Not possible to fast-forward, aborting.");
const QString rejectedMessage = QStringLiteral(
    "To /tmp/remote.git\n ! [rejected]        main -> main (fetch first)\nerror: failed to push some refs to "
    "'/tmp/remote.git'\nhint: Updates were rejected because the remote contains work that you do not");
const QString noRemoteMessage =
    QStringLiteral("This repository has no remote to push to. Add one in Terminal with “git remote add”.");

} // namespace

TEST(GitProblemReport, EachKindHasItsExplanationAndAtMostOneAction)
{
    struct Case {
        const char* name;
        QString message;
        std::optional<QString> upstream;
        QString explanationStart;
        bool hasGitMessage;
        std::optional<QString> action;
        QStringList files;
    };
    const QString terminal = PlatformWords::terminal();
    const QList<Case> cases{
        {"changed here, upstream known",
         changedMessage,
         "origin/main",
         "The commits to pull change files you’ve",
         true,
         "Set Changes Aside and Pull",
         {"f2.txt", "f10.txt"}},
        {"changed here, no upstream",
         changedMessage,
         std::nullopt,
         "The commits to pull would replace files",
         true,
         std::nullopt,
         {"f2.txt", "f10.txt"}},
        {"changed and untracked",
         bothMessage,
         "origin/main",
         "The commits to pull would replace files",
         true,
         std::nullopt,
         {"b.txt", "a.txt"}},
        {"diverged",
         divergedMessage,
         "origin/main",
         "This branch and origin/main both have new commits",
         true,
         std::nullopt,
         {}},
        {"rejected, no upstream",
         rejectedMessage,
         std::nullopt,
         "the remote has commits this branch doesn’t",
         true,
         std::nullopt,
         {}},
        {"other", noRemoteMessage, "origin/main", noRemoteMessage, false, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = GitProblemReport::of(c.message, "Title", statusWith(c.upstream), [] {});
        EXPECT_EQ(report.title, "Title");
        EXPECT_TRUE(report.explanation.startsWith(c.explanationStart)) << report.explanation.toStdString();
        EXPECT_EQ(report.gitMessage.has_value(), c.hasGitMessage);
        if (c.hasGitMessage) {
            EXPECT_EQ(*report.gitMessage, c.message);
        }
        EXPECT_EQ(report.action ? std::optional(report.action->title) : std::nullopt, c.action);
        QStringList files;
        for (const auto& file : report.files)
            files.append(file.relativePath);
        EXPECT_EQ(files, c.files);
    }
    const auto diverged = GitProblemReport::of(divergedMessage, "T", statusWith("origin/main"));
    EXPECT_TRUE(diverged.explanation.endsWith("finish this in " + terminal + "."));
    const auto both = GitProblemReport::of(bothMessage, "T", statusWith("origin/main"));
    ASSERT_EQ(both.files.size(), 2);
    EXPECT_EQ(both.files[0].state, GitFileState::modified);
    EXPECT_EQ(both.files[0].problem, "Changed on both sides");
    EXPECT_EQ(both.files[1].state, GitFileState::untracked);
    EXPECT_EQ(both.files[1].problem, "Not in Git here");
}

TEST(GitProblemReport, TheCommitPhraseCountsTheCommitsToPull)
{
    EXPECT_EQ(GitProblemReport::commitPhrase(0), "The commits");
    EXPECT_EQ(GitProblemReport::commitPhrase(1), "The commit");
    EXPECT_EQ(GitProblemReport::commitPhrase(2), "The 2 commits");
    const auto report = GitProblemReport::of(changedMessage, "T", statusWith("origin/main", 3), [] {});
    EXPECT_TRUE(report.explanation.startsWith("The 3 commits to pull change"));
}

TEST(GitProblemReport, ClashingChangesListInNameOrderWithResolveConflicts)
{
    int resolved = 0;
    const auto report =
        GitProblemReport::changesClash({{"f10.txt", std::nullopt, GitFileState::conflicted, false},
                                        {"f2.txt", std::nullopt, GitFileState::conflicted, false}},
                                       "origin/main", [&] { ++resolved; });
    EXPECT_EQ(report.title, "Your changes clash with origin/main");
    ASSERT_EQ(report.files.size(), 2);
    EXPECT_EQ(report.files[0].relativePath, "f2.txt");
    EXPECT_EQ(report.files[0].problem, "Both versions marked inside");
    EXPECT_FALSE(report.gitMessage);
    ASSERT_TRUE(report.action);
    EXPECT_EQ(report.action->title, "Resolve Conflicts…");
    report.action->perform();
    EXPECT_EQ(resolved, 1);
}

TEST(GitProblemReport, TitlesNameTheUpstreamOrTheRemote)
{
    EXPECT_EQ(GitProblemTitles::pull(statusWith("origin/main")), "Nothing was pulled from origin/main");
    EXPECT_EQ(GitProblemTitles::push(statusWith("origin/main")), "Nothing was pushed to origin/main");
    EXPECT_EQ(GitProblemTitles::push(statusWith(std::nullopt)), "Nothing was pushed to the remote");
}
