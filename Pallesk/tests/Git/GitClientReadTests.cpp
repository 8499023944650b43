#include "GitClient.h"
#include "GitCommandError.h"
#include "GitTestRepository.h"
#include "PlatformWords.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>

namespace Pallesk::Testing {
namespace {

using namespace std::chrono_literals;

TEST(GitClientEnvironmentTests, SearchPathAndEnvironments)
{
    const struct {
        std::optional<QByteArray> inherited;
        QByteArray expected;
    } cases[] = {
        {QByteArray("/usr/bin::/bin"), "/usr/local/bin:/usr/bin:/bin"},
        {QByteArray("/bin:/usr/local/bin:/usr/bin:"), "/bin:/usr/local/bin:/usr/bin"},
        {QByteArray("/opt/x"), "/usr/local/bin:/usr/bin:/opt/x"},
        {std::nullopt, "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GitClient::commandSearchPath(c.inherited), c.expected);

    const auto command = GitClient::commandEnvironment(
        {{"PATH", "/usr/bin::/bin"}, {"KEPT", "1"}, {"GIT_DIR", "/elsewhere"}, {"LC_ALL", "de_DE.UTF-8"}});
    EXPECT_EQ(command.value("PATH"), "/usr/local/bin:/usr/bin:/bin");
    EXPECT_EQ(command.value("KEPT"), "1");
    EXPECT_FALSE(command.contains("GIT_DIR"));
    EXPECT_EQ(command.value("LC_ALL"), "C");
    EXPECT_EQ(command.value("GIT_TERMINAL_PROMPT"), "0");
    EXPECT_EQ(command.value("GIT_EDITOR"), "true");

    const auto readOnly = GitClient::readOnlyEnvironment("/home/u", {{"filter.x.clean", ""}});
    const QMap<QByteArray, QByteArray> expected{{"GIT_OPTIONAL_LOCKS", "0"},
                                                {"LC_ALL", "C"},
                                                {"HOME", "/home/u"},
                                                {"GIT_CONFIG_COUNT", "3"},
                                                {"GIT_CONFIG_KEY_0", "core.fsmonitor"},
                                                {"GIT_CONFIG_VALUE_0", "false"},
                                                {"GIT_CONFIG_KEY_1", "log.showSignature"},
                                                {"GIT_CONFIG_VALUE_1", "false"},
                                                {"GIT_CONFIG_KEY_2", "filter.x.clean"},
                                                {"GIT_CONFIG_VALUE_2", ""}};
    EXPECT_EQ(readOnly, expected);
}

TEST_F(GitClientTest, StatusTwoLevelsDownNamesTheTopFolder)
{
    const QString repo = makeRepository();
    writeFile(repo + "/a/b/new.txt", "n");
    writeFile(repo + "/file.txt", "edited");
    const auto status = GitClient::status(repo + "/a/b");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->repositoryPath, repo);
    EXPECT_EQ(status->branch, QStringLiteral("main"));
    EXPECT_EQ(status->fileState(repo + "/file.txt", false), GitFileState::modified);
    EXPECT_EQ(status->fileState(repo + "/a", true), GitFileState::untracked);
    EXPECT_EQ(GitClient::repositoryRoot(repo + "/a/b/"), repo);
}

TEST_F(GitClientTest, OutsideAWorkTreeThereIsNoStatusAndNoFurtherRun)
{
    useLoggingGit();
    // The temporary folders of the tests may lie in a work tree: this one is of the system's.
    const QTemporaryDir plain;
    EXPECT_FALSE(GitClient::status(plain.path()));
    const QStringList runs = loggedRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs.first().endsWith(QStringLiteral("rev-parse --is-inside-work-tree --show-prefix")));
    // Inside the git folder itself there is no work tree either.
    const QString repo = makeRepository();
    EXPECT_FALSE(GitClient::status(repo + "/.git"));
}

TEST_F(GitClientTest, DetailsPickTheRemoteAndCountStashes)
{
    const QString repo = makeRepository();
    git(repo, {"remote", "add", "backup", "/srv/backup.git"});
    git(repo, {"remote", "add", "origin", "https://me:s3cret@git.example.org/team/repo.git"});
    for (int i = 0; i < 3; ++i) {
        writeFile(repo + "/file.txt", QByteArray::number(i));
        git(repo, {"stash", "-q"});
    }
    auto status = GitClient::status(repo);
    ASSERT_TRUE(status);
    const auto details = GitClient::repositoryDetails(*status);
    EXPECT_EQ(details.remoteName, QStringLiteral("origin"));
    EXPECT_EQ(details.remoteURL, QStringLiteral("https://git.example.org/team/repo.git"));
    EXPECT_EQ(details.stashCount, 3);
    ASSERT_TRUE(details.lastCommit);
    EXPECT_EQ(details.lastCommit->subject, QStringLiteral("base"));
    EXPECT_EQ(details.lastCommit->authorName, QStringLiteral("Test Author"));
    EXPECT_EQ(details.lastCommit->date, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(details.lastCommit->shortHash.size(), 7);

    // Detached: no configuration lookup; with two remotes and neither "origin", none.
    git(repo, {"checkout", "-q", "--detach"});
    git(repo, {"remote", "rename", "origin", "upstream"});
    useLoggingGit();
    status = GitClient::status(repo);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->branch);
    const auto detached = GitClient::repositoryDetails(*status);
    EXPECT_FALSE(detached.remoteName);
    EXPECT_FALSE(detached.remoteURL);
    for (const auto& run : loggedRuns())
        EXPECT_FALSE(run.contains(QStringLiteral(" config --get "))) << run.toStdString();
    git(repo, {"remote", "remove", "backup"});
    EXPECT_EQ(GitClient::repositoryDetails(*status).remoteName, QStringLiteral("upstream"));
}

TEST_F(GitClientTest, ARepositoryWithoutCommitsAndAnEmptyClone)
{
    const QString bare = folder.filePath(QStringLiteral("empty.git"));
    git(folder.path(), {"init", "-q", "--bare", "-b", "main", bare.toUtf8()});
    git(folder.path(), {"clone", "-q", bare.toUtf8(), "clone"});
    const auto status = GitClient::status(folder.filePath(QStringLiteral("clone")));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->branch, QStringLiteral("main"));
    EXPECT_EQ(status->upstreamBranch, QStringLiteral("origin/main"));
    const auto details = GitClient::repositoryDetails(*status);
    EXPECT_FALSE(details.lastCommit);
    EXPECT_EQ(details.stashCount, 0);
    EXPECT_EQ(details.remoteName, QStringLiteral("origin"));
}

TEST_F(GitClientTest, WithoutGitThereIsNoStatusAndCommandsSaySo)
{
    const QString repo = makeRepository();
    GitClient::setProgramForTesting(GitClient::Program{std::nullopt, 30s});
    EXPECT_FALSE(GitClient::status(repo));
    GitStatus status;
    status.repositoryPath = repo;
    EXPECT_EQ(GitClient::repositoryDetails(status), GitRepositoryDetails{});
    try {
        GitClient::commit({}, true, QStringLiteral("m"), repo);
        FAIL() << "committed without git";
    } catch (const GitCommandError& error) {
        EXPECT_EQ(error.title(), QStringLiteral("The changes couldn’t be added to the commit."));
        EXPECT_EQ(error.message(), PlatformWords::gitNotInstalled());
    }
    EXPECT_EQ(GitClient::locateExecutable({"/nonexistent/git", "/etc/passwd", "/usr/bin/git"}),
              QByteArray("/usr/bin/git"));
}

TEST_F(GitClientTest, AHangingGitIsKilledAtTheLimit)
{
    const QString repo = makeRepository();
    const QString hanging = folder.filePath(QStringLiteral("hanging-git"));
    writeScript(hanging, "exec /bin/sleep 30");
    GitClient::setProgramForTesting(GitClient::Program{hanging.toUtf8(), 300ms});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(GitClient::status(repo));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "killed at the limit, not after its 30 s";
}

} // namespace
} // namespace Pallesk::Testing
