#pragma once

#include "TransferQueueTesting.h"

#include <atomic>
#include <memory>

namespace Pallesk::Testing {

// A queue of real jobs held in every state a view shows, in this order: finished, failed, running,
// paused, paused until a time, a custom job that cannot pause, cancelling (a custom job that finishes its
// step first), waiting, scheduled, cancelled.
class TransferViewsTest : public TransferQueueTest {
protected:
    struct StateJobs {
        TransferJobPtr finished, failed, running, paused, pausedUntil, custom, cancelling, waiting, scheduled,
            cancelled;
    };

    void TearDown() override;

    // A custom job that runs until releaseCustomJobs(), taking no notice of cancellation.
    TransferJobPtr latchedCustomJob(const QString& subject);
    void releaseCustomJobs() { *m_customLatch = true; }
    StateJobs addJobsInEveryState();

private:
    std::shared_ptr<std::atomic<bool>> m_customLatch = std::make_shared<std::atomic<bool>>(false);
};

} // namespace Pallesk::Testing
