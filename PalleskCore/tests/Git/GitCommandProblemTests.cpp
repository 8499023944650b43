#include "GitCommandProblem.h"

#include <gtest/gtest.h>

namespace Pallesk {
namespace {

using Kind = GitCommandProblem::Kind;
using Reason = GitBlockedFile::Reason;

// What git 2.39 printed for a pull blocked by both kinds of file.
const QString blockedPull =
    QStringLiteral("error: Your local changes to the following files would be overwritten by merge:\n"
                   "\ta.txt\n"
                   "\tdir/b.txt\n"
                   "Please commit your changes or stash them before you merge.\n"
                   "error: The following untracked working tree files would be overwritten by merge:\n"
                   "\tnew file.txt\n"
                   "Please move or remove them before you merge.\n"
                   "Aborting\n");

TEST(GitCommandProblemTests, BlockedFilesOfEachList)
{
    const GitCommandProblem problem = GitCommandProblem::of(blockedPull);
    EXPECT_EQ(problem.kind, Kind::filesInTheWay);
    const QList<GitBlockedFile> expected{{QStringLiteral("a.txt"), Reason::changedHere},
                                         {QStringLiteral("dir/b.txt"), Reason::changedHere},
                                         {QStringLiteral("new file.txt"), Reason::untrackedHere}};
    EXPECT_EQ(problem.blockedFiles, expected);
}

TEST(GitCommandProblemTests, ListEdges)
{
    // A list closed at once, a stray tab line, a path's own spaces and a bare tab.
    EXPECT_TRUE(GitCommandProblem::parseBlockedFiles(
                    QStringLiteral("x would be removed by checkout:\nnot a file\n\tstray\n"))
                    .isEmpty());
    EXPECT_TRUE(GitCommandProblem::parseBlockedFiles(QStringLiteral("\tno list\n")).isEmpty());
    const auto files = GitCommandProblem::parseBlockedFiles(
        QStringLiteral("untracked working tree files would be removed by merge:\n\t spaced \n\t"));
    const QList<GitBlockedFile> expected{{QStringLiteral(" spaced "), Reason::untrackedHere},
                                         {QString(), Reason::untrackedHere}};
    EXPECT_EQ(files, expected);
}

TEST(GitCommandProblemTests, Kinds)
{
    const struct {
        const char* message;
        Kind kind;
    } cases[] = {
        {"", Kind::other},
        {"fatal: Not possible to fast-forward, aborting.", Kind::branchesHaveDiverged},
        {"hint: Diverging branches can't be fast-forwarded", Kind::branchesHaveDiverged},
        {" ! [rejected]        main -> main (fetch first)", Kind::pushRejected},
        {"error: failed to push some refs\nhint: Updates were rejected because", Kind::pushRejected},
        {"fatal: not possible to fast-forward", Kind::other},
        {"fatal: 'origin' does not appear to be a git repository", Kind::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitCommandProblem::of(QString::fromUtf8(c.message)).kind, c.kind) << c.message;
    EXPECT_EQ(GitCommandProblem::of(blockedPull + QStringLiteral(" ! [rejected]")).kind, Kind::filesInTheWay);
}

} // namespace
} // namespace Pallesk
