// The pane's Git status over real repositories: the branch capsule, the badges of the rows, and when the
// status is read, kept and dropped.
#include "PaneViewController.h"

#include "DeferredProvider.h"
#include "GitTestRepository.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "PaneController.h"
#include "PaneGitStatus.h"
#include "PaneTerminalSplitView.h"
#include "QueuedCalls.h"
#include "SettledJobs.h"

#ifdef PALLESK_COVERS_GIT_COMMANDS
#include "GitPaneCommands.h"
#include "GitRepositoryPopover.h"
#endif

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace Pallesk::Testing {
namespace {

using namespace std::chrono_literals;
using State = GitFileState;

// The child processes of this test process.
int childProcessCount()
{
    int count = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self)
            ++count;
    }
    return count;
}

class PaneGitStatusTest : public GitClientTest {
protected:
    void SetUp() override
    {
        window.resize(900, 500);
        layout = new QHBoxLayout(&window);
    }

    void TearDown() override
    {
        for (auto* pane : panes)
            pane->tearDown();
        qDeleteAll(panes);
        GitClientTest::TearDown();
    }

    // A repository one commit ahead of its bare remote, with a modified, an untracked and a deep change.
    QString makeRepositoryAhead()
    {
        const QString repo = makeRepository();
        const QString bare = folder.filePath(QStringLiteral("remote.git"));
        git(folder.path(), {"init", "-q", "--bare", "-b", "main", bare.toUtf8()});
        git(repo, {"remote", "add", "origin", bare.toUtf8()});
        writeFile(repo + "/clean.txt", "clean");
        writeFile(repo + "/dir/sub/deep.txt", "deep");
        git(repo, {"add", "."});
        git(repo, {"commit", "-q", "-m", "more"});
        git(repo, {"push", "-q", "-u", "origin", "main"});
        writeFile(repo + "/clean.txt", "still clean, then committed");
        git(repo, {"commit", "-q", "-am", "ahead"});
        writeFile(repo + "/file.txt", "edited\n");
        writeFile(repo + "/new.txt", "new");
        writeFile(repo + "/dir/sub/deep.txt", "edited");
        return repo;
    }

    PaneViewController* addPane(FileSystemProviderPtr provider, const QString& path)
    {
        auto* pane = new PaneViewController(std::move(provider), path, FileViewMode::list);
        panes.append(pane);
        layout->addWidget(pane->tabContentView());
        window.show();
        return pane;
    }

    PaneViewController* addLocalPane(const QString& path)
    {
        return addPane(LocalFileSystemProvider::create(), path);
    }

    static QToolButton* branchButton(PaneViewController* pane)
    {
        for (auto* button : pane->tabContentView()->findChildren<QToolButton*>())
            if (button->accessibleDescription() == QStringLiteral("Shows the repository’s details"))
                return button;
        return nullptr;
    }

    static bool waitForStatus(PaneViewController* pane, const std::function<bool(const GitStatus&)>& holds)
    {
        return QTest::qWaitFor(
            [&] {
                const auto& status = pane->controller().gitStatus().status();
                return status && holds(*status) && !pane->controller().gitStatus().isReading();
            },
            10000);
    }

    static std::optional<State> stateOf(PaneViewController* pane, const QString& path)
    {
        for (const auto& item : pane->controller().items())
            if (item.path == path)
                return pane->controller().gitStatus().fileState(item);
        ADD_FAILURE() << "no row " << path.toStdString();
        return std::nullopt;
    }

    // The client runs git through a script that waits first, so that reads are still running when the
    // test acts.
    void useSlowGit(const char* delay = "0.3")
    {
        const QString script = folder.filePath(QStringLiteral("slow-git"));
        writeScript(script, QByteArray("/bin/sleep ") + delay + "\nexec /usr/bin/git \"$@\"");
        GitClient::setProgramForTesting(GitClient::Program{script.toUtf8(), 30s});
    }

    QWidget window;
    QHBoxLayout* layout = nullptr;
    QList<PaneViewController*> panes;
};

TEST_F(PaneGitStatusTest, TheCapsuleAndTheBadgesShowTheStatus)
{
    const QString repo = makeRepositoryAhead();
    // A name that is not UTF-8 goes through git's output as its bytes.
    const QByteArray latin1Name = LocalPath::toBytes(repo) + "/caf\xe9.txt";
    ASSERT_EQ(std::fclose(std::fopen(latin1Name.constData(), "w")), 0);
    auto* pane = addLocalPane(repo);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 1; }));
    EXPECT_EQ(stateOf(pane, LocalPath::fromBytes(latin1Name)), State::untracked);
    QToolButton* button = branchButton(pane);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Branch main ↑1"));
    EXPECT_EQ(button->toolTip(),
              QStringLiteral("On branch main, 1 commit to push. Changed files are marked."));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(stateOf(pane, repo + "/file.txt"), State::modified);
    EXPECT_EQ(stateOf(pane, repo + "/new.txt"), State::untracked);
    EXPECT_EQ(stateOf(pane, repo + "/dir"), State::containsChanges);
    EXPECT_EQ(stateOf(pane, repo + "/clean.txt"), std::nullopt);

    // Leaving the work tree drops the status with the listing, before any new read ends.
    useSlowGit();
    const QTemporaryDir outside;
    pane->controller().navigate(outside.path(), NavigationIntent::visit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->controller().currentPath() == outside.path(); }, 30000));
    EXPECT_TRUE(pane->controller().gitStatus().isReading());
    EXPECT_FALSE(pane->controller().gitStatus().status());
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->controller().gitStatus().isReading(); }, 30000));
    EXPECT_FALSE(pane->controller().gitStatus().status());
}

TEST_F(PaneGitStatusTest, TwoQuickNavigationsNeverShowTheFirstResult)
{
    const QString first = makeRepository(QStringLiteral("first"));
    const QString second = makeRepository(QStringLiteral("second"));
    useSlowGit();
    auto* pane = addLocalPane(first);
    QStringList shown;
    QObject::connect(&pane->controller().gitStatus(), &PaneGitStatus::changed, [&] {
        if (const auto& status = pane->controller().gitStatus().status())
            shown.append(status->repositoryPath);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->controller().gitStatus().isReading(); }, 30000));
    pane->controller().navigate(second, NavigationIntent::visit());
    ASSERT_TRUE(
        waitForStatus(pane, [&](const GitStatus& status) { return status.repositoryPath == second; }));
    // Both reads run on the pool: the overtaken one's answer has landed once it settled.
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_EQ(shown, QStringList{second});
}

TEST_F(PaneGitStatusTest, ADetachedHeadHasNoBranch)
{
    const QString repo = makeRepository();
    git(repo, {"checkout", "-q", "--detach"});
    auto* pane = addLocalPane(repo);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus&) { return true; }));
    EXPECT_EQ(branchButton(pane)->accessibleName(), QStringLiteral("Branch no branch"));
    EXPECT_EQ(branchButton(pane)->toolTip(), QStringLiteral("No branch checked out. No changes."));
}

TEST_F(PaneGitStatusTest, APaneOfAnotherProviderGetsNoStatus)
{
    const QString repo = makeRepository();
    useLoggingGit();
    auto provider = std::make_shared<DeferredProvider>();
    auto* pane = addPane(provider, repo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->pendingListings().contains(repo); }, 30000));
    provider->completeListing(repo, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->controller().isLoading(); }, 30000));
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_FALSE(pane->controller().gitStatus().status());
    EXPECT_FALSE(branchButton(pane)->isVisible());
    EXPECT_TRUE(loggedRuns().isEmpty());
}

TEST_F(PaneGitStatusTest, ACommitMadeElsewhereShowsWhenTheApplicationComesBack)
{
    const QString repo = makeRepositoryAhead();
    auto* pane = addLocalPane(repo);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.hasChanges(); }));
    int changes = 0;
    QObject::connect(&pane->controller().gitStatus(), &PaneGitStatus::changed, [&] { ++changes; });
    // An unchanged status changes nothing.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->controller().gitStatus().isReading(); }, 30000));
    EXPECT_EQ(changes, 0);

    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "in a terminal"});
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 2; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(branchButton(pane)->toolTip(),
              QStringLiteral("On branch main, 2 commits to push. No changes."));
    EXPECT_EQ(stateOf(pane, repo + "/file.txt"), std::nullopt);
}

TEST_F(PaneGitStatusTest, ANewStatusChangesTheCapsuleAndKeepsTheTextShown)
{
    const QString repo = makeRepositoryAhead();
    auto* pane = addLocalPane(repo);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 1; }));
    pane->controller().showStatusText(QStringLiteral("Saved 3 templates"));

    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "in a terminal"});
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 2; }));
    EXPECT_EQ(pane->controller().status().text, QStringLiteral("Saved 3 templates"));
    EXPECT_EQ(pane->controller().status().gitBranchTitle, QStringLiteral("main ↑2"));
}

TEST_F(PaneGitStatusTest, ABurstOfRefreshesRunsOneGitAtATime)
{
    const QString repo = makeRepositoryAhead();
    useSlowGit("0.05");
    auto* pane = addLocalPane(repo);
    std::atomic<bool> sampling{true};
    std::atomic<int> most{0};
    std::thread sampler([&] {
        while (sampling) {
            most = std::max(most.load(), childProcessCount());
            std::this_thread::sleep_for(1ms);
        }
    });
    // Fifty changes over a second, as a busy folder sends them.
    for (int i = 0; i < 50; ++i) {
        pane->controller().folderDidChange();
        pane->controller().gitStatus().refresh();
        QTest::qWait(20);
    }
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 1; }));
    sampling = false;
    sampler.join();
    EXPECT_LE(most.load(), 1);
    EXPECT_EQ(childProcessCount(), 0);
}

// The capsule opens the Git commands' popover, where they are built.
#ifdef PALLESK_COVERS_GIT_COMMANDS
TEST_F(PaneGitStatusTest, AClickOnTheCapsuleShowsTheDetailsUnlessThePaneLeftTheWorkTree)
{
    GitPaneCommands::registerCommands();
    const QString repo = makeRepositoryAhead();
    git(repo, {"stash", "-q", "-u"});
    for (int index = 0; index < 3; ++index) {
        writeFile(repo + "/file.txt", QByteArray::number(index));
        git(repo, {"stash", "-q"});
    }
    git(repo, {"remote", "set-url", "origin", "https://someone:secret-token@github.com/owner/repo.git"});
    auto* pane = addLocalPane(repo);
    ASSERT_TRUE(waitForStatus(pane, [](const GitStatus& status) { return status.commitsAhead == 1; }));
    QToolButton* button = branchButton(pane);
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    GitRepositoryPopover* popover = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (popover = window.findChild<GitRepositoryPopover*>()) != nullptr; }, 30000));
    EXPECT_EQ(popover->valueOf("Stash")->text(), "4 sets of changes set aside");
    EXPECT_EQ(popover->valueOf("Remote")->text(), "github.com/owner/repo");
    EXPECT_EQ(popover->valueOf("Sync")->text(), "1 to push");
    popover->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<GitRepositoryPopover*>() == nullptr; }, 30000));

    // Details that come after the pane left the work tree are dropped.
    useSlowGit();
    QTest::mouseClick(button, Qt::LeftButton);
    pane->controller().navigate(folder.path(), NavigationIntent::visit());
    // The details' read (on the pool) has ended and landed once it settled.
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(runQueuedCalls());
    EXPECT_EQ(window.findChild<GitRepositoryPopover*>(), nullptr);
    PaneCommandSets::remove(GitPaneCommands::registrationName);
}
#endif

} // namespace
} // namespace Pallesk::Testing
