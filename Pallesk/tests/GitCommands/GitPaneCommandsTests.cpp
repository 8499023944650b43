// The pane's Git commands over real repositories (two clones of one bare repository): pull and push with
// their running message and problem reports, the commit sheet, and the report sheet's ways out.
#include "BridgedPane.h"
#include "FakeTerminals.h"
#include "GitCommands.h"
#include "GitCommitModel.h"
#include "GitCommitView.h"
#include "GitConflictsModel.h"
#include "GitConflictsView.h"
#include "GitPaneCommands.h"
#include "GitProblemView.h"
#include "GitTestRepository.h"
#include "LocalFileSystemProvider.h"
#include "PaneGitStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace Pallesk::Testing {
namespace {

namespace C = GitCommands;

// The pull test adds two more commands to these to check that all five are off while a pull is
// running.
const QStringList gitCommands{C::commitGitChanges, C::pullGitChanges, C::pushGitCommits};

// A press, a release and a double-click as the window system delivers them.
void doubleClick(QWidget* widget, QPoint position)
{
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: on a release the left button is no
        // longer held, on a press or double-click it is. sendEvent delivers before it returns, so
        // the event can live on the stack and callers can check the effect at once.
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Tests build their repositories, open the pane on one and then drive it through its bridge. The
// pane reads the status for itself, so a test that changes files or refs behind its back calls
// refresh() before it relies on the new state. Commands run asynchronously: a test waits for the
// running message to go and then for a report or a sheet.
class GitPaneCommandsTest : public GitClientTest {
protected:
    void SetUp() override { GitPaneCommands::registerCommands(); }
    void TearDown() override
    {
        // The pane goes first, while its commands are still registered and the client's program is
        // still the one the test used.
        pane.reset();
        PaneCommandSets::remove(GitPaneCommands::registrationName);
        GitClientTest::TearDown();
    }

    // repo and other: clones of remote.git, both at its one commit, repo tracking origin/main.
    void makeClones()
    {
        repo = makeRepository();
        bare = folder.filePath(QStringLiteral("remote.git"));
        // With main as the bare repository's initial branch, its HEAD names the branch pushed
        // below, so the later clone checks out main.
        git(folder.path(), {"init", "-q", "--bare", "-b", "main", bare.toUtf8()});
        git(repo, {"remote", "add", "origin", bare.toUtf8()});
        // The -u makes main track origin/main; without it the pane would have no upstream to pull
        // from. The clone gets its tracking from git clone.
        git(repo, {"push", "-q", "-u", "origin", "main"});
        other = folder.filePath(QStringLiteral("other"));
        git(folder.path(), {"clone", "-q", bare.toUtf8(), other.toUtf8()});
    }
    // The push is a plain one, so other must already have all the remote's commits; otherwise git
    // refuses it and the status check in git() fails the test.
    void commitInOther(const QString& name, const QByteArray& contents, bool pushes = true)
    {
        writeFile(other + "/" + name, contents);
        git(other, {"add", "."});
        git(other, {"commit", "-q", "-m", "other: " + name.toUtf8()});
        if (pushes)
            git(other, {"push", "-q"});
    }

    // A pane at the repository, its Git status read.
    void openPane(const QString& path)
    {
        pane = std::make_unique<BridgedPane>(LocalFileSystemProvider::create(), path, defaults, viewOptions,
                                             recentFolders, transfers.queue());
        // Both are needed: the folder's listing and its Git status arrive separately, and the
        // tests go on to use the status without checking for null.
        ASSERT_TRUE(waitUntil(
            [&] { return !pane->controller.isLoading() && pane->controller.gitStatus().status(); }));
    }
    // Reads the status again and waits until it is in.
    void refresh()
    {
        pane->controller.gitStatus().refresh();
        ASSERT_TRUE(waitUntil([&] { return !pane->controller.gitStatus().isReading(); }));
    }
    bool waitForCommandEnd()
    {
        // The end of the running message is the end of the command. It says nothing about a
        // report, so tests expecting one call waitForReport() next.
        return waitUntil([&] { return !pane->controller.gitStatus().runningCommandMessage(); }, 20000);
    }
    GitProblemView* waitForReport()
    {
        // Stays null when the wait runs out, so callers assert on the result. Hidden views are
        // passed over, because a closed report can remain a child of the window until it is
        // deleted. With several visible, the last one found is returned.
        GitProblemView* found = nullptr;
        waitUntil([&] {
            for (auto* view : pane->window.findChildren<GitProblemView*>()) {
                if (view->isVisible())
                    found = view;
            }
            return found != nullptr;
        });
        return found;
    }
    QList<GitProblemView*> visibleReports() const
    {
        QList<GitProblemView*> shown;
        for (auto* view : pane->window.findChildren<GitProblemView*>()) {
            if (view->isVisible())
                shown.append(view);
        }
        return shown;
    }
    // Compares the whole title, including an ellipsis character where the button has one; null
    // when no button matches.
    static QPushButton* button(QWidget* sheet, const QString& title)
    {
        for (auto* candidate : sheet->findChildren<QPushButton*>()) {
            if (candidate->text() == title)
                return candidate;
        }
        return nullptr;
    }
    GitCommitView* openCommitSheet()
    {
        // There is no wait here: the sheet has to exist when send() returns, otherwise the result
        // is null. An earlier sheet must be gone before a second call, since findChild could
        // return that one instead.
        pane->send(C::commitGitChanges);
        return pane->window.findChild<GitCommitView*>();
    }

    // Declaration order matters: defaults takes this folder's path, the two stores take defaults,
    // and the pane takes all of these, so it is declared after them and destroyed before them.
    TemporaryFolder settingsFolder;
    Defaults defaults{QStringLiteral("git-pane-test"), settingsFolder.path()};
    FolderViewOptionsStore viewOptions{defaults};
    RecentFolderStore recentFolders{defaults};
    TestTransferQueue transfers;
    std::unique_ptr<BridgedPane> pane;
    QString repo;
    QString bare;
    QString other;
};

TEST_F(GitPaneCommandsTest, APullShowsItsMessageDisablesTheCommandsAndReloads)
{
    makeClones();
    // The test doesn't fetch in repo, so Pull has to be on offer without a known commit to pull.
    commitInOther("pulled.txt", "from the other clone");
    openPane(repo);
    EXPECT_TRUE(pane->bridge->validateAction(C::pullGitChanges));
    EXPECT_FALSE(pane->bridge->validateAction(C::pushGitCommits)) << "nothing ahead of the upstream";
    EXPECT_FALSE(pane->bridge->validateAction(C::commitGitChanges)) << "no changes";

    // Gives Commit something to do. Without a change it would be off anyway, and the check during
    // the pull would prove nothing about the running command.
    writeFile(repo + "/new.txt", "untracked, in nobody's way");
    refresh();
    pane->send(C::pullGitChanges);
    // Read straight after send(), before any waiting: the message must be up as soon as the
    // command starts.
    EXPECT_EQ(pane->controller.status().text, "Pulling from origin/main…");
    EXPECT_FALSE(pane->controller.status().gitBranchTitle) << "the capsule is hidden";
    for (const auto& id : gitCommands + QStringList{C::resolveGitConflicts, C::showGitRepository})
        EXPECT_FALSE(pane->bridge->validateAction(id)) << id.toStdString();
    ASSERT_TRUE(waitForCommandEnd());
    // The three are file.txt, new.txt and pulled.txt; the .git folder isn't among the items.
    EXPECT_TRUE(waitUntil([&] { return pane->controller.items().size() == 3; }))
        << "reloaded with pulled.txt";
    EXPECT_TRUE(visibleReports().isEmpty());
    EXPECT_TRUE(pane->controller.status().gitBranchTitle);
}

TEST_F(GitPaneCommandsTest, FilesInTheWayAreSetAsideAndAClashOffersToResolveConflicts)
{
    makeClones();
    commitInOther("file.txt", "theirs\n");
    openPane(repo);
    // The same file is changed by the remote's commit and, uncommitted, here. Git refuses to
    // overwrite it, which leads to the first report; setting the change aside and putting it back
    // then makes both versions collide, which leads to the second.
    writeFile(repo + "/file.txt", "mine\n");
    refresh();
    pane->send(C::pullGitChanges);
    ASSERT_TRUE(waitForCommandEnd());
    auto* report = waitForReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->report().title, "Nothing was pulled from origin/main");
    EXPECT_TRUE(
        report->report().explanation.startsWith("The commit to pull change files you’ve also changed"));
    ASSERT_EQ(report->report().files.size(), 1);
    EXPECT_EQ(report->report().files[0].relativePath, "file.txt");
    EXPECT_EQ(report->fileTable()->height(), GitProblemView::tableHeight(1));
    EXPECT_EQ(GitProblemView::tableHeight(1), 128);
    EXPECT_EQ(GitProblemView::tableHeight(20), 268);

    auto* setAside = button(report, "Set Changes Aside and Pull");
    ASSERT_TRUE(setAside);
    // A QPointer turns null when its object is deleted. Waiting for that ensures the next
    // waitForReport() can't pick up this first report.
    QPointer<GitProblemView> first(report);
    setAside->click();
    EXPECT_TRUE(waitUntil([&] { return !first; })) << "the action closes the report first";
    ASSERT_TRUE(waitForCommandEnd());
    auto* clash = waitForReport();
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->report().title, "Your changes clash with origin/main");
    EXPECT_TRUE(button(clash, "Resolve Conflicts…"));
    // Git prints one line per stash entry, so one line break means one entry: the clash has not
    // used up the stored copy.
    EXPECT_EQ(git(repo, {"stash", "list", "--format=%gs"}).count('\n'), 1)
        << "the changes are kept in the stash";

    // The conflicts of changes set aside: no Abort, and Finish drops only that stash entry.
    refresh();
    button(clash, "Resolve Conflicts…")->click();
    GitConflictsView* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane->window.findChild<GitConflictsView*>()) != nullptr; }));
    // Putting a stash back isn't a merge or rebase in progress, so Git has nothing to abort, and
    // the title is empty.
    EXPECT_EQ(sheet->model()->abortTitle(), "");
    ASSERT_TRUE(sheet->button("Finish"));
    sheet->fileTable()->selectAll();
    // In a stash conflict Git counts the pulled commit as "ours" and the stashed change as
    // "theirs". The sheet's "yours" means the user's own change, so the file must end up with
    // "mine" and not "theirs".
    sheet->button("Use Yours")->click();
    ASSERT_TRUE(waitUntil(
        [&] { return !sheet->model()->isWorking() && sheet->model()->state().files.isEmpty(); }, 20000));
    EXPECT_EQ(readFile(repo + "/file.txt"), "mine\n");
    QPointer<GitConflictsView> shown(sheet);
    sheet->button("Finish")->click();
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000));
    // The entry was still there when the clash was reported, so it is finishing the sheet that
    // drops it.
    EXPECT_EQ(git(repo, {"stash", "list"}), "") << "the set-aside copy is gone";
}

TEST_F(GitPaneCommandsTest, DivergedAndRejectedAreExplainedWithoutAnAction)
{
    makeClones();
    commitInOther("theirs.txt", "theirs");
    // One commit here and one on the remote, both on top of "base": neither side contains the
    // other, so the push is refused and a fast-forward pull is impossible.
    writeFile(repo + "/mine.txt", "mine");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "mine"});
    openPane(repo);

    pane->send(C::pushGitCommits);
    EXPECT_EQ(pane->controller.status().text, "Pushing to origin/main…");
    ASSERT_TRUE(waitForCommandEnd());
    auto* rejected = waitForReport();
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->report().title, "Nothing was pushed to origin/main");
    EXPECT_TRUE(rejected->report().explanation.startsWith("origin/main has commits this branch doesn’t"));
    EXPECT_FALSE(rejected->report().action);
    EXPECT_TRUE(rejected->gitMessageView());

    // Brings origin/main up to date, so that the status read next knows the branch is one commit
    // behind as well as one ahead.
    git(repo, {"fetch", "-q"});
    refresh();
    pane->send(C::pullGitChanges);
    ASSERT_TRUE(waitForCommandEnd());
    // waitForReport() could return the push report if it were still visible. This waits until
    // exactly one report is left and its title is that of the pull.
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = visibleReports();
        return shown.size() == 1 && shown.first()->report().title.startsWith("Nothing was pulled");
    })) << "the second report replaces the first";
    const auto diverged = visibleReports().first()->report();
    EXPECT_TRUE(diverged.explanation.startsWith("This branch and origin/main both have new commits"));
    EXPECT_FALSE(diverged.action);
    EXPECT_TRUE(pane->controller.gitStatus().status()->commitsBehind == 1) << "the status was read again";
}

TEST_F(GitPaneCommandsTest, APushWithoutUpstreamSetsOne)
{
    makeClones();
    // A new local branch tracks nothing, so Pull is off while Push stays available; its message
    // names no branch because there is no upstream yet.
    git(repo, {"checkout", "-q", "-b", "topic"});
    writeFile(repo + "/topic.txt", "topic");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "topic"});
    openPane(repo);
    EXPECT_FALSE(pane->bridge->validateAction(C::pullGitChanges)) << "no upstream to pull from";
    pane->send(C::pushGitCommits);
    EXPECT_EQ(pane->controller.status().text, "Pushing to the remote…");
    ASSERT_TRUE(waitForCommandEnd());
    EXPECT_TRUE(visibleReports().isEmpty());
    // The log is read in the bare repository, newest first: topic on top of base shows that the
    // branch itself arrived there.
    EXPECT_EQ(git(bare, {"log", "--format=%s", "topic"}), "topic\nbase\n");
    // The command's end doesn't mean that the new status is in, so the upstream is waited for.
    EXPECT_TRUE(
        waitUntil([&] { return pane->controller.gitStatus().status()->upstreamBranch == "origin/topic"; }));
}

// The folder and item menus of a work tree end the pane's commands with a separator and the Git submenu,
// which holds the main menu's Git items; a folder outside a work tree has none.
TEST_F(GitPaneCommandsTest, TheContextMenusOfAWorkTreeOfferTheGitSubmenu)
{
    repo = makeRepository();
    openPane(repo);
    const auto gitEntries = [](const QList<ContextMenuEntry>& entries) {
        QStringList found;
        // Starts at 1 because each match looks at the entry before it, which must be the
        // separator. Texts of several Git submenus would run together in the result, so comparing
        // with the expected list also catches a duplicate.
        for (qsizetype index = 1; index < entries.size(); ++index) {
            const auto& entry = entries.at(index);
            if (entry.kind != ContextMenuEntry::Kind::submenu || entry.title != QStringLiteral("Git"))
                continue;
            EXPECT_EQ(entries.at(index - 1).kind, ContextMenuEntry::Kind::separator);
            // makeSubmenu() hands over a new menu, which the pointer deletes at the end of the
            // round; by then the action texts have been copied out.
            std::unique_ptr<QMenu> submenu(entry.makeSubmenu());
            for (auto* action : submenu->actions())
                found << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return found;
    };
    const QStringList gitMenu{
        "Commit…", "Pull", "Push", "-", "Resolve Conflicts…", "Show Repository Details"};
    auto& menu = pane->bridge->contextMenu();
    EXPECT_EQ(gitEntries(menu.folderMenuEntries()), gitMenu);
    pane->controller.selectRows({0});
    EXPECT_EQ(gitEntries(menu.itemMenuEntries()), gitMenu);

    pane->controller.navigate(QDir::rootPath(), NavigationIntent::visit());
    ASSERT_TRUE(waitUntil([&] {
        // The path alone isn't enough: the old folder's status could still be there, and the menu
        // would then still offer the submenu.
        return pane->controller.currentPath() == QDir::rootPath() && !pane->controller.isLoading() &&
               !pane->controller.gitStatus().isReading() && !pane->controller.gitStatus().status();
    }));
    EXPECT_TRUE(gitEntries(menu.folderMenuEntries()).isEmpty());
}

TEST_F(GitPaneCommandsTest, TheCommitSheetCommitsTheTickedChangesWithARenamesOldPath)
{
    makeClones();
    // Committed first because git mv works on tracked files only. The three changes below are of
    // different kinds: a staged rename, an unstaged edit and an untracked file.
    writeFile(repo + "/second.txt", "second");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "second"});
    git(repo, {"mv", "second.txt", "renamed.txt"});
    writeFile(repo + "/file.txt", "changed\n");
    writeFile(repo + "/left-out.txt", "not this time");
    openPane(repo);
    auto* sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    auto* model = sheet->model();
    EXPECT_EQ(model->countText(), "3 of 3 changes") << "nothing selected in the pane: every change";
    EXPECT_EQ(sheet->selectAllButton()->text(), "Select None");
    // Finds the rows by their text, so the test doesn't depend on the order of the list.
    for (int row = 0; row < sheet->changeList()->count(); ++row) {
        auto* item = sheet->changeList()->item(row);
        if (item->text().startsWith("renamed.txt")) {
            EXPECT_TRUE(item->text().contains("from second.txt"));
        }
        if (item->text() == "left-out.txt")
            item->setCheckState(Qt::Unchecked);
    }
    EXPECT_EQ(model->countText(), "2 of 3 changes");
    EXPECT_EQ(sheet->selectAllButton()->text(), "Select All");
    EXPECT_FALSE(sheet->commitButton()->isEnabled()) << "no message";
    QTest::keyClicks(sheet->messageEdit(), "   ");
    EXPECT_FALSE(sheet->commitButton()->isEnabled()) << "only white space";
    QTest::keyClicks(sheet->messageEdit(), "Two of three");
    QPointer<GitCommitView> shown(sheet);
    // Return in the message field commits instead of starting a new line. The three spaces typed
    // earlier are still in front of the text, yet the subject checked below has none.
    QTest::keyClick(sheet->messageEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000));
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}), "Two of three\n");
    // Git shows a rename when the old path's removal and the new path's addition are in the same
    // commit; R100 means the content is unchanged. Had second.txt been left out, renamed.txt would
    // appear as a plain addition and the removal would still be pending in the status.
    EXPECT_EQ(git(repo, {"show", "--name-status", "--format="}),
              "M\tfile.txt\nR100\tsecond.txt\trenamed.txt\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "?? left-out.txt\n");
}

TEST_F(GitPaneCommandsTest, ThePaneSelectionPicksTheChangesInsideAFolder)
{
    makeClones();
    writeFile(repo + "/dir/a.txt", "a");
    writeFile(repo + "/dir/b.txt", "b");
    writeFile(repo + "/file.txt", "changed\n");
    // Git status can report an untracked folder as one entry, "dir/". Staging it gives a.txt and
    // b.txt an entry each.
    git(repo, {"add", "dir"});
    openPane(repo);
    // The two rows are dir and file.txt; select() needs them listed.
    ASSERT_TRUE(pane->waitForRows(2));
    pane->select("dir");
    auto* sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    // The folder stands for the changes below it, and file.txt stays unticked although it has
    // changed too.
    EXPECT_EQ(sheet->model()->selectedPaths(), (QSet<QString>{"dir/a.txt", "dir/b.txt"}));
}

TEST_F(GitPaneCommandsTest, PushingAfterCommittingReachesTheRemoteAndAFailedPushIsReported)
{
    makeClones();
    writeFile(repo + "/file.txt", "pushed\n");
    openPane(repo);
    auto* sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    sheet->pushCheckBox()->click();
    EXPECT_EQ(defaults.boolean(GitCommitModel::pushesAfterCommittingKey), true);
    QTest::keyClicks(sheet->messageEdit(), "Pushed along");
    QPointer<GitCommitView> shown(sheet);
    sheet->commitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000));
    EXPECT_EQ(git(bare, {"log", "-1", "--format=%s", "main"}), "Pushed along\n");
    EXPECT_TRUE(visibleReports().isEmpty());

    // The remote now has "Pushed along", which other lacks. Without this pull the push in
    // commitInOther would be refused. Afterwards the remote is one commit ahead of repo, which
    // makes the pane's next push fail.
    git(other, {"pull", "-q"});
    commitInOther("theirs.txt", "theirs");
    writeFile(repo + "/file.txt", "not pushed\n");
    refresh();
    sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->pushCheckBox()->isChecked()) << "the setting came back";
    QTest::keyClicks(sheet->messageEdit(), "Committed, not pushed");
    // The pointer is null after the first sheet's end and now follows the second one.
    shown = sheet;
    sheet->commitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000)) << "a failed push closes the sheet";
    auto* report = waitForReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->report().title, "Nothing was pushed to origin/main");
    // The commit comes before the push, so it stays in the local branch when the push is refused.
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}), "Committed, not pushed\n");
}

TEST_F(GitPaneCommandsTest, AFailingHookKeepsTheSheetWithGitsMessage)
{
    makeClones();
    // Git runs a hook only if it is executable, which writeScript() sees to. A pre-commit hook
    // that exits with anything but 0 stops the commit, and its error output is what the sheet has
    // to show.
    writeScript(repo + "/.git/hooks/pre-commit", "echo 'the hook says no' >&2\nexit 1");
    writeFile(repo + "/file.txt", "hooked\n");
    openPane(repo);
    auto* sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->messageEdit(), "Refused");
    sheet->commitButton()->click();
    // Back in the editing phase, the sheet can be used again: the message is kept, the button is
    // on, and no commit was made.
    ASSERT_TRUE(waitUntil([&] { return sheet->model()->phase() == GitCommitModel::Phase::editing; }, 20000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->failureLabel()->text(), "the hook says no");
    EXPECT_TRUE(sheet->commitButton()->isEnabled());
    EXPECT_EQ(git(repo, {"log", "-1", "--format=%s"}), "base\n");

    // Ticking the box and cancelling still stores it.
    sheet->pushCheckBox()->click();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return pane->window.findChildren<GitCommitView*>().isEmpty(); }));
    EXPECT_EQ(defaults.boolean(GitCommitModel::pushesAfterCommittingKey), true);
}

TEST_F(GitPaneCommandsTest, TheReportShowsFilesOpensTheTerminalAndDismissesOnlyReports)
{
    FakeTerminals fakes;
    fakes.install("xterm");
    makeClones();
    writeFile(other + "/dir/deep.txt", "theirs\n");
    git(other, {"add", "."});
    git(other, {"commit", "-q", "-m", "deep"});
    git(other, {"push", "-q"});
    // The same path that the remote's commit adds, but unknown to Git in this clone. Git won't
    // overwrite an untracked file, so the pull stops and lists it.
    writeFile(repo + "/dir/deep.txt", "mine, untracked\n");
    openPane(repo);
    pane->send(C::pullGitChanges);
    ASSERT_TRUE(waitForCommandEnd());
    auto* report = waitForReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->report().files.size(), 1);
    EXPECT_EQ(report->report().files[0].problem, "Not in Git here");

    // A double-click shows the file in the pane: its folder opens with it selected.
    auto* table = report->fileTable();
    // The rectangle is in the viewport's coordinates, so the events go to the viewport and not to
    // the table. An empty one would mean that the row isn't laid out and there is nothing to
    // click.
    const QRect row = table->visualItemRect(table->topLevelItem(0));
    ASSERT_FALSE(row.isEmpty());
    doubleClick(table->viewport(), row.center());
    EXPECT_TRUE(visibleReports().isEmpty());
    // Opening the folder and selecting the file in it take time, so both are waited for together.
    ASSERT_TRUE(waitUntil([&] {
        const auto selected = pane->bridge->selectedItemPaths();
        return pane->controller.currentPath() == repo + "/dir" &&
               selected == QStringList{repo + "/dir/deep.txt"};
    }));

    // Open in Terminal reaches the terminal with the top folder; OK and Escape dismiss reports only.
    pane->bridge->controller().navigate(repo, NavigationIntent::visit());
    ASSERT_TRUE(
        waitUntil([&] { return !pane->controller.isLoading() && pane->controller.currentPath() == repo; }));
    // The untracked file is still in the way, so the same pull fails again and gives a fresh
    // report.
    pane->send(C::pullGitChanges);
    ASSERT_TRUE(waitForCommandEnd());
    report = waitForReport();
    ASSERT_TRUE(report);
    button(report, "Open in Terminal")->click();
    const auto record = fakes.waitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->workingDirectory, repo);
    EXPECT_TRUE(visibleReports().isEmpty());

    // Commit needs a change to be on offer. The sheet is opened before the pull so that the report
    // appears while it is showing, and Escape has two things it could close.
    writeFile(repo + "/file.txt", "a change to commit\n");
    refresh();
    auto* sheet = openCommitSheet();
    ASSERT_TRUE(sheet);
    pane->send(C::pullGitChanges);
    ASSERT_TRUE(waitForCommandEnd());
    report = waitForReport();
    ASSERT_TRUE(report);
    QTest::keyClick(report, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return visibleReports().isEmpty(); }));
    EXPECT_TRUE(sheet->isVisible()) << "the commit sheet stays";
}

TEST_F(GitPaneCommandsTest, AMergeIsResolvedFileByFileAndCommitted)
{
    makeClones();
    // The names tell number order from plain text order: as text "f10.txt" comes before "f2.txt",
    // because 1 sorts before 2, but the sheet is expected to list f2 first.
    for (const char* name : {"f10.txt", "f2.txt"})
        writeFile(repo + "/" + name, "base\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "two files"});
    git(repo, {"checkout", "-q", "-b", "theirs"});
    for (const char* name : {"f10.txt", "f2.txt"})
        writeFile(repo + "/" + name, "theirs\n");
    git(repo, {"commit", "-q", "-am", "theirs"});
    git(repo, {"checkout", "-q", "main"});
    for (const char* name : {"f10.txt", "f2.txt"})
        writeFile(repo + "/" + name, "mine\n");
    git(repo, {"commit", "-q", "-am", "mine"});
    // Git merge exits with 1 when it stops at conflicts, so that is the status wanted here.
    git(repo, {"merge", "-q", "theirs"}, 1);
    openPane(repo);
    EXPECT_TRUE(pane->bridge->validateAction(C::resolveGitConflicts));
    pane->send(C::resolveGitConflicts);
    GitConflictsView* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane->window.findChild<GitConflictsView*>()) != nullptr; }));
    auto* model = sheet->model();
    EXPECT_EQ(model->relativePaths(), (QStringList{"f2.txt", "f10.txt"})) << "in name order";
    EXPECT_EQ(sheet->leftLabel()->text(), "2 left");
    EXPECT_FALSE(sheet->button("Commit Merge")->isEnabled());
    EXPECT_TRUE(sheet->button("Abort Merge…"));
    EXPECT_EQ(sheet->fileTable()->height(), 128);
    ASSERT_TRUE(sheet->isVisible());
    const int height = sheet->height();
    EXPECT_EQ(height, sheet->heightForWidth(sheet->width())) << "as tall as its content";

    // Row 0 is f2.txt. Once resolved it leaves the model's files but keeps its row, which now
    // tells how it was settled; f10.txt therefore stays at row 1 to the end.
    sheet->fileTable()->topLevelItem(0)->setSelected(true);
    sheet->button("Use Yours")->click();
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking(); }, 20000));
    EXPECT_EQ(sheet->fileTable()->topLevelItem(0)->text(1), "Kept yours");
    EXPECT_EQ(sheet->leftLabel()->text(), "1 left");
    EXPECT_EQ(readFile(repo + "/f2.txt"), "mine\n");

    sheet->fileTable()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(model->selectedFiles().size(), 1) << "a resolved row takes no part";
    // f10.txt still has Git's conflict markers, so the first attempt must be refused with a
    // message. Writing the file by hand removes them, and the second attempt goes through.
    sheet->button("Mark as Resolved")->click();
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking() && model->failureMessage(); }));
    EXPECT_TRUE(model->failureMessage()->startsWith("f10.txt still has the lines Git added"));
    EXPECT_GT(sheet->height(), height) << "room for the failure";
    writeFile(repo + "/f10.txt", "both, by hand\n");
    sheet->button("Mark as Resolved")->click();
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking() && model->state().files.isEmpty(); }, 20000));
    EXPECT_EQ(sheet->fileTable()->topLevelItem(1)->text(1), "Edited");
    EXPECT_EQ(sheet->leftLabel()->text(), "0 left");
    EXPECT_EQ(sheet->height(), height) << "the failure's room went with it";
    ASSERT_TRUE(sheet->button("Commit Merge")->isEnabled());
    QPointer<GitConflictsView> shown(sheet);
    sheet->button("Commit Merge")->click();
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000));
    // The line holds the commit followed by its parents. Three fields are the commit and two
    // parents; an ordinary commit would give two.
    EXPECT_EQ(git(repo, {"rev-list", "--parents", "-1", "HEAD"}).split(' ').size(), 3) << "a merge commit";
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(GitPaneCommandsTest, ARebaseThatStopsAgainShowsTheNextCommitsConflicts)
{
    makeClones();
    git(repo, {"checkout", "-q", "-b", "feature"});
    // One commit for each file, so that the rebase stops twice. main adds both files with other
    // contents, and replaying "feature a.txt" clashes in a.txt alone; b.txt follows when the next
    // commit is replayed.
    for (const char* name : {"a.txt", "b.txt"}) {
        writeFile(repo + "/" + name, "feature\n");
        git(repo, {"add", name});
        git(repo, {"commit", "-q", "-m", QByteArray("feature ") + name});
    }
    git(repo, {"checkout", "-q", "main"});
    for (const char* name : {"a.txt", "b.txt"})
        writeFile(repo + "/" + name, "main\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "main"});
    git(repo, {"checkout", "-q", "feature"});
    git(repo, {"rebase", "-q", "main"}, 1);
    openPane(repo);
    pane->send(C::resolveGitConflicts);
    GitConflictsView* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane->window.findChild<GitConflictsView*>()) != nullptr; }));
    auto* model = sheet->model();
    ASSERT_EQ(model->relativePaths(), QStringList{"a.txt"});
    sheet->fileTable()->topLevelItem(0)->setSelected(true);
    // During a rebase Git's "ours" is the branch being rebased onto, here main. The sheet's
    // "yours" must be the feature side, as the contents of b.txt show at the end.
    sheet->button("Use Yours")->click();
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking(); }, 20000));
    ASSERT_TRUE(sheet->button("Continue Rebase")->isEnabled());

    sheet->button("Continue Rebase")->click();
    // Continuing stops at the second commit, so the sheet stays open and has to start over with
    // b.txt: one row, no resolution, and Continue off until it is settled.
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking(); }, 20000));
    EXPECT_EQ(model->relativePaths(), QStringList{"b.txt"});
    EXPECT_EQ(sheet->fileTable()->topLevelItemCount(), 1);
    EXPECT_EQ(sheet->fileTable()->topLevelItem(0)->text(1), "In conflict") << "no resolution carried over";
    EXPECT_EQ(sheet->leftLabel()->text(), "1 left");
    EXPECT_FALSE(sheet->button("Continue Rebase")->isEnabled());
    // The message after << is evaluated only when the check fails, so the empty value is not
    // dereferenced on success.
    EXPECT_FALSE(model->failureMessage()) << model->failureMessage()->toStdString();
    EXPECT_TRUE(sheet->isVisible());

    sheet->fileTable()->topLevelItem(0)->setSelected(true);
    sheet->button("Use Yours")->click();
    ASSERT_TRUE(waitUntil([&] { return !model->isWorking(); }, 20000));
    QPointer<GitConflictsView> shown(sheet);
    sheet->button("Continue Rebase")->click();
    ASSERT_TRUE(waitUntil([&] { return !shown; }, 20000));
    // Both feature commits sit on top of main, newest first. Had main's version been kept, a
    // replayed commit would have had no change left to record.
    EXPECT_EQ(git(repo, {"log", "--format=%s", "main..HEAD"}), "feature b.txt\nfeature a.txt\n");
    EXPECT_EQ(readFile(repo + "/b.txt"), "feature\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(GitPaneCommandsTest, MarkersInTwoFilesAndInLatin1TextRefuseMarkingThemResolved)
{
    makeClones();
    git(repo, {"checkout", "-q", "-b", "theirs"});
    writeFile(repo + "/a.txt", "theirs\n");
    // The byte 0xE9 is é in Latin-1, but followed by a line break it isn't valid UTF-8. The
    // markers must be found in such a file too.
    writeFile(repo + "/b.txt", "theirs \xe9\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "theirs"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo + "/a.txt", "mine\n");
    writeFile(repo + "/b.txt", "mine \xe9\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-q", "-m", "mine"});
    git(repo, {"merge", "-q", "theirs"}, 1);
    openPane(repo);
    pane->send(C::resolveGitConflicts);
    GitConflictsView* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = pane->window.findChild<GitConflictsView*>()) != nullptr; }));
    sheet->fileTable()->selectAll();
    sheet->button("Mark as Resolved")->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->model()->isWorking() && sheet->model()->failureMessage(); }));
    EXPECT_TRUE(sheet->model()->failureMessage()->startsWith("a.txt, b.txt still have the lines"));
    // Git lists one line per stored version of an unmerged file. Both files were added on both
    // branches, so there is no common base: two versions for each of two files make 4.
    EXPECT_EQ(git(repo, {"ls-files", "-u"}).count('\n'), 4) << "nothing was marked: both sides of each";
}

} // namespace
} // namespace Pallesk::Testing
