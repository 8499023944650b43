/*
 * Feeds SynchronizedBrowsing folder changes of one pane and checks the step it answers for the
 * other. Each call to step gets the mover, the follower, the mover's old and new folder and the
 * follower's current folder. When a follow cannot be carried out, followFailed may mark the mover
 * as ahead; its later moves then change levelsAhead by their difference in depth, and the follower
 * stays put until the count drops below zero. The panes are plain QObjects, told apart by address.
 */
#include "SynchronizedBrowsing.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Pallesk;
using Kind = SynchronizedBrowsing::Step::Kind;

namespace {

// Two synced panes with their current folders; a move of one is applied, and the other's answer carried out
// the way the dual pane does: a follow into a missing folder fails and makes the mover ahead.
struct SyncedPair {
    QObject left;
    QObject right;
    QString leftPath = "/a";
    QString rightPath = "/b";
    QStringList rightFolders = {"/", "/b", "/b/c"};
    SynchronizedBrowsing sync;
    QStringList status;

    // The panes are members declared before sync, so they exist when toggle gets their addresses
    // and outlive sync on destruction.
    SyncedPair() { sync.toggle(&left, &right); }

    void moveLeft(const QString& to)
    {
        const auto from = leftPath;
        leftPath = to;
        const auto step = sync.step(&left, &right, from, to, rightPath);
        if (step.kind == Kind::none)
            return;
        // Holds for a climb as well as a follow: any target in the list moves the right pane. What
        // gets past this must be a follow, since a climb leads to an ancestor, which has to exist.
        if (rightFolders.contains(step.path)) {
            rightPath = step.path;
            return;
        }
        ASSERT_EQ(step.kind, Kind::follow);
        if (sync.followFailed(&left, step.path, rightPath))
            status << "no folder " + step.path;
        else
            status << "error " + step.path;
    }
};

} // namespace

TEST(SynchronizedBrowsingTest, WorkedSequence)
{
    SyncedPair pair;
    pair.moveLeft("/a/x");
    EXPECT_EQ(pair.rightPath, "/b");
    EXPECT_EQ(pair.status, QStringList{"no folder /b/x"});
    EXPECT_EQ(pair.sync.levelsAhead(), 1);
    EXPECT_EQ(pair.sync.paneAhead(), &pair.left);

    pair.moveLeft("/a/x/y");
    EXPECT_EQ(pair.sync.levelsAhead(), 2);
    pair.moveLeft("/a/x");
    EXPECT_EQ(pair.sync.levelsAhead(), 1);
    pair.moveLeft("/a");
    // Depths 2, 3, 4, 3, 2 on the left give 0, 1, 2, 1, 0 levels ahead, with the right pane in
    // "/b" throughout.
    EXPECT_EQ(pair.sync.levelsAhead(), 0);
    EXPECT_EQ(pair.rightPath, "/b");

    // In step again: the next move is repeated.
    pair.moveLeft("/a/c");
    EXPECT_EQ(pair.rightPath, "/b/c");
}

TEST(SynchronizedBrowsingTest, PaneAheadJumpingToTheRootMakesTheOtherClimb)
{
    SyncedPair pair;
    pair.moveLeft("/a/x");
    ASSERT_EQ(pair.sync.levelsAhead(), 1);
    // 1 + (1 − 3) = −1: the other pane climbs one level, although it could not mirror a two-level climb.
    const auto step = pair.sync.step(&pair.left, &pair.right, "/a/x", "/", pair.rightPath);
    EXPECT_EQ(step.kind, Kind::climb);
    EXPECT_EQ(step.path, "/");
    // The count is settled when the step is handed out, before the follower has gone anywhere.
    EXPECT_EQ(pair.sync.levelsAhead(), 0);
}

TEST(SynchronizedBrowsingTest, ClimbStopsAtTheRoot)
{
    SynchronizedBrowsing sync;
    // The count would go from 0 to −3, but "/b" has a single parent, so the climb ends at "/" and
    // the rest is dropped. Were −2 carried over, the +2 below would give 0 instead of 2.
    const auto step = sync.adjustLevelsAhead(-3, "/b");
    EXPECT_EQ(step.kind, Kind::climb);
    EXPECT_EQ(step.path, "/");
    EXPECT_EQ(sync.adjustLevelsAhead(2, "/b").kind, Kind::none);
    EXPECT_EQ(sync.levelsAhead(), 2);
}

TEST(SynchronizedBrowsingTest, MovesThatAreNotRepeated)
{
    SyncedPair pair;
    QObject third;
    struct Case {
        const char* name;
        QObject* mover;
        QObject* follower;
        QString from;
        QString to;
    };
    const std::vector<Case> cases = {
        {"a third tab of the same side", &third, &pair.right, "/a", "/a/x"},
        {"no other pane (single pane)", &pair.left, nullptr, "/a", "/a/x"},
        {"a jump to a sibling", &pair.left, &pair.right, "/a/x", "/a/y"},
    };
    // One pair serves all cases, so a move that is not repeated must also leave syncing on for the
    // next case and for the two steps after the loop.
    for (const auto& c : cases) {
        const auto step = pair.sync.step(c.mover, c.follower, c.from, c.to, "/b");
        EXPECT_EQ(step.kind, Kind::none) << c.name;
        EXPECT_TRUE(pair.sync.isSyncingBrowsing()) << c.name;
    }
    // Either pane of the pair leads.
    const auto back = pair.sync.step(&pair.right, &pair.left, "/b", "/b/c", "/a");
    EXPECT_EQ(back.kind, Kind::follow);
    EXPECT_EQ(back.path, "/a/c");
    // Climbing is mirrored by levels, whatever the names.
    const auto up = pair.sync.step(&pair.left, &pair.right, "/a/x", "/a", "/b/c");
    // Going up one level in step is answered as a follow; Kind::climb turns up in these tests
    // where the count of levels ahead falls below zero.
    EXPECT_EQ(up.kind, Kind::follow);
    EXPECT_EQ(up.path, "/b");
}

TEST(SynchronizedBrowsingTest, AheadStateEndsOnOtherMoves)
{
    struct Case {
        const char* name;
        bool followerMoves;
        QString from;
        QString to;
    };
    const std::vector<Case> cases = {
        {"the follower moves", true, "/b", "/b/c"},
        {"the pane ahead jumps to a sibling", false, "/a/x", "/a/z"},
    };
    for (const auto& c : cases) {
        // A fresh pair for each case, because the move under test ends the ahead state.
        SyncedPair pair;
        pair.moveLeft("/a/x");
        ASSERT_EQ(pair.sync.levelsAhead(), 1);
        const auto step = c.followerMoves ? pair.sync.step(&pair.right, &pair.left, c.from, c.to, "/a/x")
                                          : pair.sync.step(&pair.left, &pair.right, c.from, c.to, "/b");
        // The move that ends the state is not repeated itself: the right pane entering "/b/c" does
        // not send the left one to "/a/x/c".
        EXPECT_EQ(step.kind, Kind::none) << c.name;
        EXPECT_EQ(pair.sync.levelsAhead(), 0) << c.name;
    }
}

TEST(SynchronizedBrowsingTest, FailureOfAClimbIsAnError)
{
    SynchronizedBrowsing sync;
    QObject pane;
    // Neither "/" nor "/c" lies inside the follower's folder "/b", unlike the "/b/x" of the worked
    // sequence, so the failure is reported as an error and no pane becomes ahead.
    EXPECT_FALSE(sync.followFailed(&pane, "/", "/b"));
    EXPECT_FALSE(sync.followFailed(&pane, "/c", "/b"));
    EXPECT_EQ(sync.levelsAhead(), 0);
}

TEST(SynchronizedBrowsingTest, SwitchingAndStalePairs)
{
    SynchronizedBrowsing sync;
    // Held by pointer so that the pane can be destroyed while it is still synced.
    auto left = std::make_unique<QObject>();
    QObject right;
    sync.toggle(left.get(), &right);
    EXPECT_TRUE(sync.isValid());
    sync.toggle(left.get(), &right);
    EXPECT_FALSE(sync.isSyncingBrowsing());

    sync.toggle(left.get(), &right);
    left.reset();
    EXPECT_FALSE(sync.isValid());
    // A step that meets a destroyed pane does nothing for the mover, and afterwards syncing is
    // off.
    EXPECT_EQ(sync.step(&right, nullptr, "/b", "/b/c", "/a").kind, Kind::none);
    EXPECT_FALSE(sync.isSyncingBrowsing());

    // Switching on from a stale state takes the new pair; no pair in single-pane mode stays off in effect.
    QObject other;
    sync.toggle(&right, &other);
    EXPECT_TRUE(sync.isValid());
    EXPECT_EQ(sync.firstSyncedPane(), &right);
    sync.toggle(&right, &other);
    sync.toggle(&right, nullptr);
    EXPECT_TRUE(sync.isSyncingBrowsing());
    EXPECT_FALSE(sync.isValid());
}

TEST(SynchronizedBrowsingTest, Depths)
{
    // The root counts as 1 and each component adds 1, so going from "/a/x" to "/" is a change of 1
    // − 3 = −2.
    EXPECT_EQ(SynchronizedBrowsing::depth("/"), 1);
    EXPECT_EQ(SynchronizedBrowsing::depth("/a/b"), 3);
}
