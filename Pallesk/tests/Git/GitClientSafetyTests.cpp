// Browsing a repository runs no program that the repository configures. Each case first shows that plain git
// runs the repository's marker-writing program, then that the client's status and details do not, and still
// answer right.
#include "GitClient.h"
#include "GitTestRepository.h"

#include <QFile>
#include <QFileInfo>

namespace Pallesk::Testing {
namespace {

class GitSafetyTest : public GitClientTest {
protected:
    void SetUp() override
    {
        marker = folder.filePath(QStringLiteral("marker"));
        program = folder.filePath(QStringLiteral("repository-program"));
        // Signs like gpg when asked to (so a signed commit can be made; it reads all it is given first, or
        // git's write of the payload can fail), writes the marker otherwise; as a filter it passes its input
        // through.
        writeScript(program,
                    "case \"$*\" in *-bsau*) cat >/dev/null; echo '[GNUPG:] SIG_CREATED ' >&2; "
                    "printf -- '-----BEGIN PGP SIGNATURE-----\\nx\\n-----END PGP SIGNATURE-----\\n'; "
                    "exit 0;; esac\necho \"$0 $*\" >> '" +
                        marker.toUtf8() + "'\ncat");
    }

    [[nodiscard]] bool markerWritten() const { return QFileInfo::exists(marker); }
    void removeMarker() const { QFile::remove(marker); }

    // Changes a file's time, not its contents, so that git must read it again to compare.
    static void makeStatDirty(const QString& path, const char* when)
    {
        git(QFileInfo(path).path(), {"-c", "core.fsmonitor=false", "--version"});
        const QByteArray touch = QByteArray("touch -d '") + when + "' '" + path.toUtf8() + "'";
        ASSERT_EQ(std::system(touch.constData()), 0);
    }

    // A repository whose .gitattributes sends *.txt through the filter "evil", defined in its own
    // configuration with the marker program; file.txt is stat-dirty.
    QString makeFilteredRepository(const QString& name)
    {
        const QString repo = makeRepository(name);
        writeFile(repo + "/.gitattributes", "*.txt filter=evil\n");
        git(repo, {"add", ".gitattributes"});
        git(repo, {"commit", "-q", "-m", "attributes"});
        for (const char* key : {"filter.evil.clean", "filter.evil.smudge", "filter.evil.process"})
            git(repo, {"config", key, program.toUtf8()});
        return repo;
    }

    QString marker;
    QString program;
};

TEST_F(GitSafetyTest, AnFsmonitorHookDoesNotRun)
{
    const QString repo = makeRepository();
    git(repo, {"config", "core.fsmonitor", program.toUtf8()});
    writeFile(repo + "/file.txt", "edited\n");
    git(repo, {"status", "--porcelain"});
    ASSERT_TRUE(markerWritten()) << "plain git runs the hook";
    removeMarker();
    const auto status = GitClient::status(repo);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->fileState(repo + "/file.txt", false), GitFileState::modified);
    (void)GitClient::repositoryDetails(*status);
    EXPECT_FALSE(markerWritten());
}

TEST_F(GitSafetyTest, ACleanFilterOnAStatDirtyFileDoesNotRun)
{
    const QString repo = makeFilteredRepository(QStringLiteral("filtered"));
    makeStatDirty(repo + "/file.txt", "2001-01-01");
    git(repo, {"status", "--porcelain"});
    ASSERT_TRUE(markerWritten()) << "plain git runs the filter";
    removeMarker();
    makeStatDirty(repo + "/file.txt", "2002-01-01");
    const auto status = GitClient::status(repo);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->hasChanges());
    EXPECT_FALSE(markerWritten());

    // A filter that must run cannot: no status rather than a wrong one.
    git(repo, {"config", "filter.evil.required", "true"});
    makeStatDirty(repo + "/file.txt", "2003-01-01");
    EXPECT_FALSE(GitClient::status(repo));
    EXPECT_FALSE(markerWritten());
}

TEST_F(GitSafetyTest, SignaturesAreNotVerified)
{
    const QString repo = makeRepository();
    git(repo, {"config", "gpg.program", program.toUtf8()});
    writeFile(repo + "/file.txt", "signed\n");
    git(repo, {"commit", "-q", "-S", "-am", "signed"});
    git(repo, {"config", "log.showSignature", "true"});
    git(repo, {"log", "-1"});
    ASSERT_TRUE(markerWritten()) << "plain git verifies the signature";
    removeMarker();
    const auto status = GitClient::status(repo);
    ASSERT_TRUE(status);
    const auto details = GitClient::repositoryDetails(*status);
    ASSERT_TRUE(details.lastCommit);
    EXPECT_EQ(details.lastCommit->subject, QStringLiteral("signed"));
    EXPECT_FALSE(markerWritten());
}

TEST_F(GitSafetyTest, ASubmodulesOwnFilterDoesNotRun)
{
    const QString source = makeFilteredRepository(QStringLiteral("source"));
    const QString repo = makeRepository(QStringLiteral("super"));
    git(repo, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", source.toUtf8(), "sub"});
    git(repo, {"commit", "-q", "-m", "submodule"});
    for (const char* key : {"filter.evil.clean", "filter.evil.smudge", "filter.evil.process"})
        git(repo + "/sub", {"config", key, program.toUtf8()});
    makeStatDirty(repo + "/sub/file.txt", "2001-01-01");
    removeMarker();
    git(repo, {"status", "--porcelain"});
    ASSERT_TRUE(markerWritten()) << "plain git runs the submodule's filter";
    removeMarker();
    makeStatDirty(repo + "/sub/file.txt", "2002-01-01");
    writeFile(repo + "/file.txt", "edited\n");
    const auto status = GitClient::status(repo);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->fileState(repo + "/file.txt", false), GitFileState::modified);
    EXPECT_FALSE(status->fileState(repo + "/sub", true));
    EXPECT_FALSE(markerWritten());
}

TEST_F(GitSafetyTest, CommittingRunsTheRepositorysHooks)
{
    const QString repo = makeRepository();
    writeScript(repo + "/.git/hooks/pre-commit", "echo pre-commit >> '" + marker.toUtf8() + "'");
    writeFile(repo + "/file.txt", "edited\n");
    GitClient::commit({}, true, QStringLiteral("hooked"), repo);
    EXPECT_EQ(readFile(marker), "pre-commit\n");
}

} // namespace
} // namespace Pallesk::Testing
