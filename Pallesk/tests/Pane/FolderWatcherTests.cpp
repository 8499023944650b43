/*
 * Checks that FolderWatcher reports changes to one folder, in batches, through a callback. Calls
 * are awaited with the event loop running, and the fixture counts them in changes. To show that a
 * call does not come, expectNoCallFor starts a second watcher on the folder being changed and
 * waits for that one instead of for a fixed time. The shell commands and files work on a temporary
 * folder of their own.
 */
#include "FolderWatcher.h"

#include "TemporaryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Pallesk;

namespace {

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override { watched = disk.makeFolder("watched"); }

    // Twice the latency: a call too many after those awaited would come from a later batch of the same
    // watcher, which nothing else marks.
    static void settle() { QTest::qWait(FolderWatcher::latencyMilliseconds * 2); }
    // Waits until at least count calls arrived, then long enough to see any call too many.
    void expectCalls(int count)
    {
        // 30 seconds is only the upper limit; the wait returns as soon as the count is reached.
        EXPECT_TRUE(QTest::qWaitFor([&] { return changes >= count; }, 30000));
        settle();
        EXPECT_EQ(changes, count);
    }
    // Makes the change under the eyes of a second watcher of folder: once that one has been called (after
    // the same latency), this one would have been called too, had it seen the change.
    void expectNoCallFor(const QString& folder, const std::function<void()>& change)
    {
        int witnessed = 0;
        FolderWatcher witness([&] { ++witnessed; });
        witness.start(folder);
        // Calls made before the change are not held against it; only the difference counts.
        const int before = changes;
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return witnessed > 0; }, 30000)) << "the witness saw nothing";
        EXPECT_EQ(changes, before);
    }

    Testing::TemporaryFolder disk;
    QString watched;
    int changes = 0;
    // Declared after changes, so it is destroyed first and its callback cannot touch a counter
    // that is already gone.
    FolderWatcher watcher{[this] { ++changes; }};
};

} // namespace

TEST_F(FolderWatcherTest, ABurstOfChangesGivesAHandfulOfCalls)
{
    watcher.start(watched);
    ASSERT_TRUE(watcher.isWatching());
    ASSERT_EQ(
        Testing::runShell(
            QStringLiteral("cd '%1' && for i in $(seq 1 1000); do : > f$i; done && touch f*").arg(watched)),
        0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes >= 1; }, 30000));
    settle();
    // The burst may stretch over several latency periods, so the test sets a limit instead of an
    // exact count for over a thousand changes.
    EXPECT_LE(changes, 5);
}

TEST_F(FolderWatcherTest, ChangesInsideSubfoldersAreNotReported)
{
    // Created before the watch starts, because a new subfolder is itself a change in the watched
    // folder.
    const QString sub = disk.makeFolder("watched/sub");
    watcher.start(watched);
    expectNoCallFor(sub, [&] {
        disk.write("watched/sub/new.txt", "x");
        ASSERT_EQ(Testing::runShell(QStringLiteral("echo more >> '%1/new.txt' && rm '%1/new.txt'").arg(sub)),
                  0);
    });
}

TEST_F(FolderWatcherTest, RemovingOrRenamingTheFolderOrAnAncestorIsReported)
{
    struct Case {
        const char* name;
        QString command;
    };
    // The watched folder is the inner q, so the last two cases act on its parent p.
    const QString parent = disk.makeFolder("p/q");
    const Case cases[] = {
        {"renamed", QStringLiteral("mv '%1/p/q' '%1/p/r'")},
        {"parent renamed", QStringLiteral("mv '%1/p' '%1/p2'")},
        {"removed", QStringLiteral("rm -r '%1/p'")},
    };
    for (const auto& c : cases) {
        // Each case moves or removes the tree, so it is rebuilt first, including the p2 left by
        // the second case.
        ASSERT_EQ(
            Testing::runShell(QStringLiteral("rm -rf '%1/p' '%1/p2' && mkdir -p '%1/p/q'").arg(disk.path())),
            0);
        changes = 0;
        // Starting again on the same path is expected to keep the existing watch, which would
        // belong to the folder of the previous round.
        watcher.stop();
        watcher.start(parent);
        ASSERT_EQ(Testing::runShell(c.command.arg(disk.path())), 0);
        SCOPED_TRACE(c.name);
        expectCalls(1);
    }
}

TEST_F(FolderWatcherTest, StartingTwiceKeepsTheWatchAndStoppingIsAlwaysSafe)
{
    FolderWatcher idle([] {});
    idle.stop();
    idle.stop();

    watcher.start(watched + "/");
    // watchedPath returns the path as it was given, trailing slash included; the resolved form has
    // it removed.
    EXPECT_EQ(watcher.watchedPath(), watched + "/");
    EXPECT_EQ(watcher.resolvedWatchedPath(), FolderWatcher::resolvedPath(watched));
    watcher.start(watched + "/");
    disk.write("watched/a", "1");
    expectCalls(1);

    const QString other = disk.makeFolder("other");
    // Starting on another folder replaces the old watch, so changes in watched no longer count.
    watcher.start(other);
    expectNoCallFor(watched, [&] { disk.write("watched/b", "1"); });
    watcher.stop();
    watcher.stop();
    expectNoCallFor(other, [&] { disk.write("other/c", "1"); });
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(watcher.watchedPath());
}

TEST_F(FolderWatcherTest, PathsThroughLinksResolveAndTheRootKeepsItsSlash)
{
    ASSERT_EQ(Testing::runShell(QStringLiteral("ln -s '%1' '%2/link'").arg(watched, disk.path())), 0);
    EXPECT_EQ(FolderWatcher::resolvedPath(disk.filePath("link") + "/"), FolderWatcher::resolvedPath(watched));
    EXPECT_EQ(FolderWatcher::resolvedPath("/"), QStringLiteral("/"));
    // A path that does not exist cannot be resolved through links, but still loses its trailing
    // slash.
    EXPECT_EQ(FolderWatcher::resolvedPath("/no/such/folder/"), QStringLiteral("/no/such/folder"));

    watcher.start(disk.filePath("link"));
    disk.write("watched/through-link", "1");
    expectCalls(1);
}

TEST_F(FolderWatcherTest, AFolderThatCannotBeWatchedStaysSilent)
{
    watcher.start(disk.filePath("missing"));
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(watcher.watchedPath(), disk.filePath("missing"));
    // Creating the folder afterwards does not bring the failed watch to life. The witness starts
    // after this line, so it can watch the folder and prove that the write was noticeable.
    disk.makeFolder("missing");
    expectNoCallFor(disk.filePath("missing"), [&] { disk.write("missing/x", "1"); });
    EXPECT_EQ(changes, 0);
}
