/*
 * Builds a queue that holds a job in each state a transfer view shows, from real jobs whose state
 * stays put while a test looks at it. Jobs that end by themselves run to their end first, the
 * active ones then start under a high limit, and the limit drops only afterwards so that later
 * jobs stay waiting. Custom jobs of one fixture share a single latch, which TearDown opens.
 */
#include "TransferViewsTesting.h"

#include "Error.h"

#include <thread>

namespace Pallesk::Testing {

using Kind = TransferJob::State::Kind;

void TransferViewsTest::TearDown()
{
    // A latched step leaves its loop only when the latch is true, so it opens before the base
    // class tears the queue down.
    releaseCustomJobs();
    TransferQueueTest::TearDown();
}

TransferJobPtr TransferViewsTest::latchedCustomJob(const QString& subject)
{
    // The step holds its own reference to the latch, so the flag lives as long as the step does,
    // even past the fixture.
    auto custom = customTransfer([latch = m_customLatch](const CustomTransfer::ProgressReporter&) {
        while (!*latch)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    custom.subject = subject;
    return std::make_shared<TransferJob>(std::move(custom));
}

TransferViewsTest::StateJobs TransferViewsTest::addJobsInEveryState()
{
    StateJobs jobs;
    // Room for the five jobs below that must all be running before one is paused, scheduled or
    // cancelled.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 8);

    jobs.finished = transferJob(QStringLiteral("done.txt"));
    queue->add(jobs.finished);
    auto failing = customTransfer([](const CustomTransfer::ProgressReporter&) {
        throw GenericError(QStringLiteral("The disk is full."));
    });
    jobs.failed = std::make_shared<TransferJob>(std::move(failing));
    queue->add(jobs.failed);
    EXPECT_TRUE(waitUntilEnded(jobs.finished));
    EXPECT_TRUE(waitUntilEnded(jobs.failed));

    jobs.running = heldJob(QStringLiteral("running.txt"));
    jobs.paused = heldJob(QStringLiteral("paused.txt"));
    jobs.pausedUntil = heldJob(QStringLiteral("until.txt"));
    jobs.custom = latchedCustomJob(QStringLiteral("“site.zip”"));
    jobs.cancelling = latchedCustomJob(QStringLiteral("“old.zip”"));
    for (const auto& job : {jobs.running, jobs.paused, jobs.pausedUntil, jobs.custom, jobs.cancelling})
        queue->add(job);
    queue->pause(jobs.paused);
    queue->schedule(jobs.pausedUntil, clock->currentDate().addSecs(2 * 3600));
    queue->cancel(jobs.cancelling);

    // Three run (the cancelling job keeps its place): the limit of one makes the rest wait.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    jobs.waiting = heldJob(QStringLiteral("waiting.txt"));
    jobs.scheduled = heldJob(QStringLiteral("scheduled.txt"));
    jobs.cancelled = heldJob(QStringLiteral("cancelled.txt"));
    for (const auto& job : {jobs.waiting, jobs.scheduled, jobs.cancelled})
        queue->add(job);
    queue->schedule(jobs.scheduled, clock->currentDate().addSecs(3600));
    queue->cancel(jobs.cancelled);

    // The kind alone does not tell a plain pause from a timed one, nor waiting from scheduled:
    // each pair reads the same here.
    EXPECT_EQ(states(),
              (QList<Kind>{Kind::finished, Kind::failed, Kind::running, Kind::paused, Kind::paused,
                           Kind::running, Kind::cancelling, Kind::waiting, Kind::waiting, Kind::cancelled}));
    return jobs;
}

} // namespace Pallesk::Testing
