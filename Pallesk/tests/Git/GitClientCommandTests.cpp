#include "GitClient.h"
#include "GitCommandError.h"
#include "GitTestRepository.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace Pallesk::Testing {
namespace {

using namespace std::chrono_literals;
using Op = GitConflictOperation;

// The message of the GitCommandError that work throws; empty when it throws none.
QString failureMessage(const std::function<void()>& work, QString* title = nullptr)
{
    try {
        work();
    } catch (const GitCommandError& error) {
        if (title)
            *title = error.title();
        return error.message();
    }
    return {};
}

GitStatus statusOf(const QString& repo)
{
    const auto status = GitClient::status(repo);
    EXPECT_TRUE(status) << repo.toStdString();
    return status.value_or(GitStatus{});
}

TEST_F(GitClientTest, ARenameCommittedAloneCommitsBothPaths)
{
    const QString repo = makeRepository();
    writeFile(repo + "/other.txt", "left alone");
    git(repo, {"mv", "file.txt", "moved.txt"});
    const GitStatus status = statusOf(repo);
    QList<GitChange> selected;
    for (const auto& change : status.changes)
        if (change.relativePath == QStringLiteral("moved.txt"))
            selected.append(change);
    ASSERT_EQ(selected.size(), 1);
    ASSERT_EQ(selected.first().originalRelativePath, QStringLiteral("file.txt"));
    GitClient::commit(selected, false, QStringLiteral("Move it"), repo);
    EXPECT_EQ(git(repo, {"show", "--name-status", "--format=%s", "HEAD"}),
              "Move it\n\nR100\tfile.txt\tmoved.txt\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? other.txt\n");
}

// One kind of change beside two others that are left out (file.txt modified, "a" not in Git): ticked alone,
// exactly its change is committed; left out while the other two are committed, it stays as it was. The
// awkward names are pathspec magic unless taken literally ("*" and "[a]" would match "a", ":!a" everything
// but "a") or options without "--" ("-n" is add's dry run).
struct TickedCase {
    const char* name;
    // Commits what the case needs in HEAD, then makes the change.
    std::function<void(const QString& repo)> setUp;
    // The status paths of the change.
    QStringList paths;
    // git show --name-status --no-renames of the commit that takes the change.
    const char* committed;
};

TEST_F(GitClientTest, EveryTickedChangeIsCommittedAndNoOther)
{
    const auto committedFile = [](const QString& repo, const char* name) {
        writeFile(repo + "/" + name, "committed\n");
        git(repo, {"add", "--", name});
        git(repo, {"commit", "-q", "-m", QByteArray("add ") + name});
    };
    const auto untracked = [](const char* name) {
        return [name](const QString& repo) { writeFile(repo + "/" + name, "new\n"); };
    };
    const TickedCase cases[] = {
        {"modified",
         [&](const QString& repo) {
             committedFile(repo, "m.txt");
             writeFile(repo + "/m.txt", "changed\n");
         },
         {"m.txt"},
         "M\tm.txt\n"},
        {"added",
         [&](const QString& repo) {
             writeFile(repo + "/n.txt", "new\n");
             git(repo, {"add", "n.txt"});
         },
         {"n.txt"},
         "A\tn.txt\n"},
        {"deleted",
         [&](const QString& repo) {
             committedFile(repo, "d.txt");
             QFile::remove(repo + "/d.txt");
         },
         {"d.txt"},
         "D\td.txt\n"},
        {"staged deletion",
         [&](const QString& repo) {
             committedFile(repo, "s.txt");
             git(repo, {"rm", "-q", "s.txt"});
         },
         {"s.txt"},
         "D\ts.txt\n"},
        {"renamed",
         [&](const QString& repo) {
             committedFile(repo, "r.txt");
             git(repo, {"mv", "r.txt", "r2.txt"});
         },
         {"r2.txt"},
         "D\tr.txt\nA\tr2.txt\n"},
        {"renamed and modified",
         [&](const QString& repo) {
             writeFile(repo + "/rm.txt", "line one\nline two\nline three\nline four\n");
             git(repo, {"add", "rm.txt"});
             git(repo, {"commit", "-q", "-m", "rm"});
             git(repo, {"mv", "rm.txt", "rm2.txt"});
             writeFile(repo + "/rm2.txt", "line one\nline two\nline three\nline four\nline five\n");
         },
         {"rm2.txt"},
         "D\trm.txt\nA\trm2.txt\n"},
        {"untracked folder",
         [](const QString& repo) { writeFile(repo + "/u/inner.txt", "new\n"); },
         {"u"},
         "A\tu/inner.txt\n"},
        {"spaces", untracked(" with  spaces .txt"), {" with  spaces .txt"}, "A\t with  spaces .txt\n"},
        {"star", untracked("*"), {"*"}, "A\t*\n"},
        {"brackets", untracked("[a]"), {"[a]"}, "A\t[a]\n"},
        {"colon", untracked(":!a"), {":!a"}, "A\t:!a\n"},
        {"dash",
         [&](const QString& repo) {
             committedFile(repo, "-n");
             writeFile(repo + "/-n", "changed\n");
         },
         {"-n"},
         "M\t-n\n"},
    };
    const auto changesAt = [](const GitStatus& status, const QStringList& paths, bool inside) {
        QList<GitChange> picked;
        for (const auto& change : status.changes)
            if (paths.contains(change.relativePath) == inside)
                picked.append(change);
        return picked;
    };
    const QStringList others{"file.txt", "a"};
    int number = 0;
    for (const auto& test : cases) {
        for (const bool ticked : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (ticked ? ", ticked" : ", left out"));
            const QString repo = makeRepository(QStringLiteral("repo%1").arg(++number));
            test.setUp(repo);
            writeFile(repo + "/file.txt", "left out\n");
            writeFile(repo + "/a", "left out\n");
            const GitStatus status = statusOf(repo);
            ASSERT_EQ(changesAt(status, test.paths, true).size(), test.paths.size());
            ASSERT_EQ(changesAt(status, others, true).size(), 2);
            const QByteArray before = git(repo, {"status", "--porcelain"});
            const auto selected =
                ticked ? changesAt(status, test.paths, true) : changesAt(status, others, true);
            ASSERT_EQ(
                failureMessage([&] { GitClient::commit(selected, false, QStringLiteral("part"), repo); }),
                QString());
            const QByteArray shown =
                git(repo, {"show", "--name-status", "--no-renames", "--format=", "HEAD"});
            QByteArray expectedStatus;
            for (const auto& line : before.split('\n')) {
                const bool isOther = line == " M file.txt" || line == "?? a";
                if (!line.isEmpty() && isOther == ticked)
                    expectedStatus += line + '\n';
            }
            if (ticked) {
                EXPECT_EQ(shown, test.committed);
            } else {
                EXPECT_EQ(shown, "A\ta\nM\tfile.txt\n");
            }
            EXPECT_EQ(git(repo, {"status", "--porcelain"}), expectedStatus);
        }
    }
}

TEST_F(GitClientTest, AFileAddedAndDeletedAgainLeavesNothingOfItself)
{
    const QString repo = makeRepository();
    writeFile(repo + "/gone.txt", "briefly\n");
    git(repo, {"add", "gone.txt"});
    QFile::remove(repo + "/gone.txt");
    writeFile(repo + "/file.txt", "changed\n");
    writeFile(repo + "/left-out.txt", "not this time\n");
    const GitStatus status = statusOf(repo);
    QList<GitChange> gone;
    QList<GitChange> both;
    for (const auto& change : status.changes) {
        if (change.relativePath == QStringLiteral("gone.txt"))
            gone.append(change);
        if (change.relativePath != QStringLiteral("left-out.txt"))
            both.append(change);
    }
    ASSERT_EQ(gone.size(), 1);
    ASSERT_EQ(both.size(), 2);
    const QByteArray head = git(repo, {"rev-parse", "HEAD"});
    EXPECT_EQ(failureMessage([&] { GitClient::commit(gone, false, QStringLiteral("m"), repo); }),
              QStringLiteral("The selected changes leave nothing to commit."));
    EXPECT_EQ(git(repo, {"rev-parse", "HEAD"}), head);
    GitClient::commit(both, false, QStringLiteral("with it"), repo);
    EXPECT_EQ(git(repo, {"show", "--name-status", "--format=", "HEAD"}), "M\tfile.txt\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? left-out.txt\n");
}

TEST_F(GitClientTest, AnEmptySelectionIsNotCommitted)
{
    const QString repo = makeRepository();
    writeFile(repo + "/file.txt", "edited");
    const QByteArray before = git(repo, {"log", "--format=%H"});
    useLoggingGit();
    QString title;
    EXPECT_EQ(failureMessage([&] { GitClient::commit({}, false, QStringLiteral("m"), repo); }, &title),
              QStringLiteral("No changes are selected."));
    EXPECT_EQ(title, QStringLiteral("The commit couldn’t be made."));
    EXPECT_TRUE(loggedRuns().isEmpty());
    EXPECT_EQ(git(repo, {"log", "--format=%H"}), before);
}

TEST_F(GitClientTest, PushWithoutUpstreamSetsItOnTheOnlyRemote)
{
    const QString repo = makeRepository();
    const QString bare = folder.filePath(QStringLiteral("up.git"));
    git(folder.path(), {"init", "-q", "--bare", "-b", "main", bare.toUtf8()});
    GitStatus status = statusOf(repo);
    EXPECT_EQ(failureMessage([&] { GitClient::push(status); }),
              QStringLiteral(
                  "This repository has no remote to push to. Add one in Terminal with “git remote add”."));
    git(repo, {"remote", "add", "up", bare.toUtf8()});
    useLoggingGit();
    GitClient::push(status);
    EXPECT_TRUE(loggedRuns().last().endsWith(QStringLiteral(" push --set-upstream up HEAD")));
    status = statusOf(repo);
    EXPECT_EQ(status.upstreamBranch, QStringLiteral("up/main"));
    // With an upstream it is a plain push.
    writeFile(repo + "/file.txt", "two");
    GitClient::commit({}, true, QStringLiteral("two"), repo);
    status = statusOf(repo);
    EXPECT_EQ(status.commitsAhead, 1);
    GitClient::push(status);
    EXPECT_TRUE(loggedRuns().last().endsWith(QStringLiteral(" push")));
    EXPECT_EQ(statusOf(repo).commitsAhead, 0);
}

TEST_F(GitClientTest, FailureMessagesComeFromGitsOutput)
{
    const QString repo = makeRepository();
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"echo 'fatal: it broke ' >&2; echo ignored; exit 128", "fatal: it broke"},
        {"printf '\\n  only output\\n'; exit 2", "only output"},
        {"exit 1", "Git stopped with code 1."},
    };
    const QString fake = folder.filePath(QStringLiteral("fake-git"));
    for (const auto& c : cases) {
        writeScript(fake, c.body);
        GitClient::setProgramForTesting(GitClient::Program{fake.toUtf8(), 30s});
        EXPECT_EQ(failureMessage([&] { GitClient::runChecked({"pull"}, repo, QStringLiteral("T")); }),
                  QString::fromUtf8(c.message));
    }
}

TEST_F(GitClientTest, ATokenInARemoteShowsInNoMessage)
{
    const QString repo = makeRepository();
    // Nothing listens on the discard port of this computer: the push fails at once, naming the address.
    git(repo, {"remote", "add", "origin", "https://me:s3cret@127.0.0.1:9/team/repo.git"});
    const GitStatus status = statusOf(repo);
    const QString message = failureMessage([&] { GitClient::push(status); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QStringLiteral("s3cret"))) << message.toStdString();
    EXPECT_FALSE(GitClient::repositoryDetails(status).remoteURL->contains(QStringLiteral("s3cret")));
}

// A repository on main whose file.txt conflicts the way operation leaves it: yours and incoming are the
// contents each side gave the file.
struct ConflictCase {
    Op operation;
    const char* yours;
    const char* incoming;
};

void makeConflict(const QString& repo, Op operation)
{
    const auto commit = [&](const QByteArray& contents, const QByteArray& subject) {
        writeFile(repo + "/file.txt", contents);
        git(repo, {"commit", "-q", "-am", subject});
    };
    switch (operation) {
    case Op::merge:
    case Op::rebase:
    case Op::cherryPick:
        git(repo, {"checkout", "-q", "-b", "topic"});
        commit("incoming\n", "topic");
        git(repo, {"checkout", "-q", "main"});
        commit("yours\n", "main");
        if (operation == Op::merge)
            git(repo, {"merge", "-q", "topic"}, 1);
        else if (operation == Op::rebase)
            git(repo, {"rebase", "-q", "topic"}, 1);
        else
            git(repo, {"cherry-pick", "topic"}, 1);
        break;
    case Op::revert:
        commit("incoming\n", "one");
        commit("yours\n", "two");
        // Reverting "one" brings "base" back against "yours".
        git(repo, {"revert", "--no-edit", "HEAD~1"}, 1);
        break;
    case Op::stash:
        writeFile(repo + "/file.txt", "yours\n");
        git(repo, {"stash", "-q"});
        commit("incoming\n", "upstream");
        git(repo, {"stash", "pop", "-q"}, 1);
        break;
    }
}

TEST_F(GitClientTest, EveryConflictKindResolvesToTheChosenSide)
{
    const ConflictCase cases[] = {
        {Op::merge, "yours\n", "incoming\n"},      {Op::rebase, "yours\n", "incoming\n"},
        {Op::cherryPick, "yours\n", "incoming\n"}, {Op::revert, "yours\n", "base\n"},
        {Op::stash, "yours\n", "incoming\n"},
    };
    int index = 0;
    for (const auto& c : cases) {
        for (const bool keepsIncoming : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "operation " << int(c.operation) << ", incoming " << keepsIncoming);
            const QString repo = makeRepository(QStringLiteral("conflict-%1").arg(index++));
            makeConflict(repo, c.operation);
            const GitConflictState state = GitClient::conflictState(repo);
            EXPECT_EQ(state.operation, c.operation);
            ASSERT_EQ(state.files, (QList<GitConflictedFile>{{QStringLiteral("file.txt"), true, true}}));
            EXPECT_EQ(state.stashDescription.has_value(), c.operation == Op::stash);
            GitClient::takeVersion(state.files, keepsIncoming, state.operation, repo);
            EXPECT_EQ(git(repo, {"ls-files", "-u"}), "");
            EXPECT_EQ(readFile(repo + "/file.txt"), keepsIncoming ? c.incoming : c.yours);
            // Keeping your side of a cherry-pick or revert leaves nothing to commit, which git refuses to
            // finish.
            if (!keepsIncoming && (c.operation == Op::cherryPick || c.operation == Op::revert))
                continue;
            EXPECT_EQ(failureMessage([&] { GitClient::finish(state, repo); }), QString());
            EXPECT_EQ(readFile(repo + "/file.txt"), keepsIncoming ? c.incoming : c.yours);
            // Set-aside changes that were kept stay as plain changes.
            const bool keptChanges = c.operation == Op::stash && !keepsIncoming;
            EXPECT_EQ(git(repo, {"status", "--porcelain"}), keptChanges ? " M file.txt\n" : "");
            EXPECT_EQ(git(repo, {"stash", "list"}), "");
        }
    }
}

TEST_F(GitClientTest, InARebaseAFileTheIncomingSideDeletedIsRemoved)
{
    const QString repo = makeRepository();
    git(repo, {"checkout", "-q", "-b", "topic"});
    git(repo, {"rm", "-q", "file.txt"});
    git(repo, {"commit", "-q", "-m", "delete"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo + "/file.txt", "edited\n");
    git(repo, {"commit", "-q", "-am", "edit"});
    git(repo, {"rebase", "-q", "topic"}, 1);
    const GitConflictState state = GitClient::conflictState(repo);
    EXPECT_EQ(state.operation, Op::rebase);
    ASSERT_EQ(state.files, (QList<GitConflictedFile>{{QStringLiteral("file.txt"), true, false}}));
    useLoggingGit();
    GitClient::takeVersion(state.files, true, state.operation, repo);
    EXPECT_FALSE(QFileInfo::exists(repo + "/file.txt"));
    EXPECT_EQ(git(repo, {"ls-files", "-u"}), "");
    for (const auto& run : loggedRuns())
        EXPECT_FALSE(run.contains(QStringLiteral(" add "))) << run.toStdString();
}

TEST_F(GitClientTest, FinishingAfterAnAutostashClashDropsOnlyThatEntry)
{
    const QString repo = makeRepository();
    const QString bare = folder.filePath(QStringLiteral("remote.git"));
    git(folder.path(), {"clone", "-q", "--bare", repo.toUtf8(), bare.toUtf8()});
    git(repo, {"remote", "add", "origin", bare.toUtf8()});
    git(repo, {"fetch", "-q", "origin"});
    git(repo, {"branch", "-q", "--set-upstream-to=origin/main"});
    const QString other = folder.filePath(QStringLiteral("other"));
    git(folder.path(), {"clone", "-q", bare.toUtf8(), other.toUtf8()});
    writeFile(other + "/file.txt", "theirs\n");
    git(other, {"commit", "-q", "-am", "theirs"});
    git(other, {"push", "-q"});

    writeFile(repo + "/file.txt", "mine\n");
    const QList<GitChange> conflicted = GitClient::pullSettingChangesAside(repo);
    ASSERT_EQ(conflicted.size(), 1);
    EXPECT_EQ(conflicted.first().relativePath, QStringLiteral("file.txt"));
    const GitConflictState state = GitClient::conflictState(repo);
    EXPECT_EQ(state.operation, Op::stash);
    ASSERT_TRUE(state.stashCommit);
    GitClient::markResolved({QStringLiteral("file.txt")}, state.operation, repo);

    // A stash made by hand before finishing is the newest entry now.
    writeFile(repo + "/kept.txt", "kept");
    git(repo, {"add", "kept.txt"});
    git(repo, {"stash", "push", "-q", "-m", "by hand", "--", "kept.txt"});
    const QByteArray handMade = git(repo, {"rev-parse", "refs/stash"}).trimmed();
    GitClient::finish(state, repo);
    EXPECT_EQ(git(repo, {"stash", "list", "--format=%H %gs"}), handMade + " On main: by hand\n");
    // Finishing again finds its entry gone and drops nothing.
    GitClient::finish(state, repo);
    EXPECT_EQ(git(repo, {"stash", "list", "--format=%H"}), handMade + "\n");
}

} // namespace
} // namespace Pallesk::Testing
