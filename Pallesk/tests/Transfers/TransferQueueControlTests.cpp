/*
 * Drives the transfer queue through pausing, starting, scheduling, reordering, clearing and lookup
 * by provider, and compares the jobs' states after each step. Held jobs keep running until their
 * file is released, so a test decides when a slot becomes free. Time moves by a manual clock,
 * which lets a schedule of hours fall due at once. Many expectations rest on the limit of two
 * jobs: what a freed slot does, and which requests may go beyond the limit.
 */
#include "TransferQueueTesting.h"
#include "TransferTestSupport.h"

#include <atomic>
#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

namespace {
class TransferQueueControlTest : public TransferQueueTest {
protected:
    // Three held jobs under a limit of two: running, running, waiting.
    void addThree()
    {
        defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 2);
        for (const auto name : {"1.txt", "2.txt", "3.txt"}) {
            jobs.append(heldJob(QLatin1String(name)));
            queue->add(jobs.last());
        }
    }
    // Kept in the order added. Moving a job in the queue doesn't change this list, so jobs[2]
    // stays the same job throughout a test.
    QList<TransferJobPtr> jobs;
};
} // namespace

TEST_F(TransferQueueControlTest, PauseStartsTheWaitingJobAndResumeRunsThree)
{
    addThree();
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::waiting}));
    // Pausing gives up the slot: with a limit of two, one job is left running and the third takes
    // the free place.
    queue->pause(jobs[0]);
    EXPECT_EQ(states(), (QList<Kind>{Kind::paused, Kind::running, Kind::running}));
    const int before = queueChanges;
    queue->pause(jobs[0]);  // already paused: nothing at all
    queue->resume(jobs[1]); // not paused
    EXPECT_EQ(queueChanges, before);
    // Resuming doesn't wait for a slot, so three jobs now run under a limit of two.
    queue->resume(jobs[0]);
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::running}));
}

TEST_F(TransferQueueControlTest, StartNowRunsAWaitingJobBeyondTheLimit)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    const auto first = heldJob(QStringLiteral("1.txt"));
    const auto second = heldJob(QStringLiteral("2.txt"));
    queue->add(first);
    queue->add(second);
    queue->startNow(second);
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running}));
}

TEST_F(TransferQueueControlTest, SchedulingARunningTransferPausesItUntilItsTime)
{
    addThree();
    queue->schedule(jobs[0], clock->currentDate().addSecs(2 * 3600));
    EXPECT_EQ(jobs[0]->state.kind(), Kind::paused);
    EXPECT_TRUE(jobs[0]->isScheduled());
    EXPECT_EQ(states(), (QList<Kind>{Kind::paused, Kind::running, Kind::running}));
    // Half a second more than the two hours, so the clock stands clearly past the start time.
    clock->advanceSeconds(2 * 3600 + 0.5);
    // Due: it resumes whatever the limit.
    ASSERT_TRUE(waitFor([&] { return jobs[0]->state.kind() == Kind::running; }));
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::running}));
    EXPECT_FALSE(jobs[0]->scheduledStartAt);
    // The gate must be open again along with the state, or the job would count as running while
    // its transfer stood still.
    EXPECT_FALSE(jobs[0]->pauseGate->isPaused());
}

TEST_F(TransferQueueControlTest, ADateThatHasPassedTakesEffectAtOnce)
{
    addThree();
    queue->pause(jobs[0]);
    queue->schedule(jobs[0], clock->currentDate().addSecs(-60));
    EXPECT_EQ(jobs[0]->state.kind(), Kind::running);
}

TEST_F(TransferQueueControlTest, RemovingASchedule)
{
    addThree();
    // Scheduled before jobs[0] is paused; otherwise the slot freed by the pause would start this
    // waiting job at once.
    queue->schedule(jobs[2], clock->currentDate().addSecs(600));
    queue->pause(jobs[0]);
    queue->schedule(jobs[0], clock->currentDate().addSecs(600));
    release(QStringLiteral("2.txt"));
    ASSERT_TRUE(waitUntilEnded(jobs[1]));
    // Both slots are free by now, one by the pause and one by the finished job, so only its
    // schedule keeps jobs[2] waiting.
    EXPECT_EQ(states(), (QList<Kind>{Kind::paused, Kind::finished, Kind::waiting})); // waits for its time
    queue->removeSchedule(jobs[0]);
    EXPECT_EQ(jobs[0]->state.kind(), Kind::paused); // stays paused
    queue->removeSchedule(jobs[2]);
    EXPECT_EQ(jobs[2]->state.kind(), Kind::running); // a slot is free
}

TEST_F(TransferQueueControlTest, CustomJobsAreNeitherPausedNorScheduled)
{
    // Atomic because the operation polls it on another thread while the test goes on.
    std::atomic<bool> done = false;
    const auto job = std::make_shared<TransferJob>(customTransfer([&](const auto&) {
        while (!done && !isCurrentJobCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    queue->add(job);
    const int before = queueChanges;
    queue->pause(job);
    queue->schedule(job, clock->currentDate().addSecs(60));
    // A refused request must not announce a change either, so the count stays as it was.
    EXPECT_EQ(queueChanges, before);
    EXPECT_EQ(job->state.kind(), Kind::running);
    EXPECT_FALSE(job->scheduledStartAt);
    // The operation refers to this local variable, so it has to end before the test returns.
    done = true;
    ASSERT_TRUE(waitUntilEnded(job));
}

TEST_F(TransferQueueControlTest, OrderOfTheList)
{
    addThree();
    const auto fourth = heldJob(QStringLiteral("4.txt"));
    queue->add(fourth);
    EXPECT_FALSE(queue->canMove(jobs[0], -1)); // running
    EXPECT_FALSE(queue->canMove(fourth, +1));  // the last one
    EXPECT_TRUE(queue->canMove(jobs[2], -1));  // the job above may be running
    // From index 2, three places up would be index -1, outside the list.
    EXPECT_FALSE(queue->canMove(jobs[2], -3));
    queue->move(jobs[2], -1);
    EXPECT_EQ(queue->jobs(), (QList<TransferJobPtr>{jobs[0], jobs[2], jobs[1], fourth}));
    queue->move(fourth, -4); // out of reach: nothing
    EXPECT_EQ(queue->jobs().last(), fourth);
    // Waiting jobs start in list order.
    release(QStringLiteral("1.txt"));
    ASSERT_TRUE(waitUntilEnded(jobs[0]));
    // One slot came free. jobs[2] now stands at index 1 and fourth at index 3, so jobs[2] gets it.
    EXPECT_EQ(jobs[2]->state.kind(), Kind::running);
    EXPECT_EQ(fourth->state.kind(), Kind::waiting);
}

TEST_F(TransferQueueControlTest, ClearKeepsTheActiveJobsInOrder)
{
    addThree();
    const auto fourth = heldJob(QStringLiteral("4.txt"));
    queue->add(fourth);
    // The pause hands its slot to jobs[2], which leaves one paused and one running job to be kept.
    queue->pause(jobs[1]);
    queue->cancel(fourth); // waiting: ended at once
    release(QStringLiteral("1.txt"));
    ASSERT_TRUE(waitUntilEnded(jobs[0]));
    queue->clearFinished();
    EXPECT_EQ(queue->jobs(), (QList<TransferJobPtr>{jobs[1], jobs[2]}));
}

TEST_F(TransferQueueControlTest, JobsOfAProvider)
{
    addThree();
    const auto custom = std::make_shared<TransferJob>(customTransfer([](const auto&) {
        while (!isCurrentJobCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    queue->add(custom);
    // The copies read from "local" and write to "server", so both names find the same three, the
    // waiting one included.
    EXPECT_EQ(queue->activeJobs(QStringLiteral("server")), jobs);
    EXPECT_EQ(queue->activeJobs(QStringLiteral("local")), jobs); // custom jobs never count
    EXPECT_TRUE(queue->activeJobs(QStringLiteral("nobody")).isEmpty());
    // This operation has no other way to end than being cancelled.
    queue->cancel(custom);
}
