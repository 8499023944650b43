#include "ParallelTasks.h"

#include "Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace Pallesk {

namespace {

// A task that offers children down to the given depth (three each) and does the refused ones itself.
void branch(ParallelTasks& tasks, int depth, std::atomic<int>& done, std::mutex& mutex,
            std::set<std::thread::id>& threads)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    }
    ++done;
    for (int i = 0; depth > 0 && i < 3; ++i) {
        const auto child = [&, depth] { branch(tasks, depth - 1, done, mutex, threads); };
        if (!tasks.offer(child))
            child();
    }
}

} // namespace

TEST(ParallelTasks, EveryTaskRunsOnceOnUpToTheThreadsGiven)
{
    for (const size_t threads : {size_t(1), size_t(4)}) {
        ParallelTasks tasks(threads);
        std::atomic<int> done{0};
        std::mutex mutex;
        std::set<std::thread::id> seen;
        tasks.run([&] { branch(tasks, 4, done, mutex, seen); });
        EXPECT_EQ(done.load(), 1 + 3 + 9 + 27 + 81) << threads;
        EXPECT_LE(seen.size(), threads);
        if (threads == 1)
            EXPECT_EQ(*seen.begin(), std::this_thread::get_id());
        else
            EXPECT_GT(seen.size(), 1u);
    }
}

// The first failure ends the run: the tasks still running see their token cancelled, the queued ones are
// dropped, and the failure comes out of run(). The caller's cancellation reaches the tasks the same way.
TEST(ParallelTasks, TheFirstFailureOrTheCallersCancellationStopsEveryTask)
{
    ParallelTasks failing(4);
    std::atomic<int> running{0};
    std::atomic<int> stopped{0};
    const auto waitForStop = [&] {
        ++running;
        while (!CurrentCancellation::token().isCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++stopped;
    };
    EXPECT_THROW(failing.run([&] {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(failing.offer(waitForStop));
        while (failing.offer([] { FAIL() << "a queued task ran after the failure"; }))
            ;
        // Once the three run (and the failing ones wait in the queue behind them).
        for (int i = 0; i < 30000 && running.load() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("first");
    }),
                 std::runtime_error);
    EXPECT_EQ(stopped.load(), 3);

    CancellationToken job;
    CurrentCancellation::Scope scope(job);
    ParallelTasks cancelled(2);
    std::atomic<bool> started{false};
    EXPECT_THROW(cancelled.run([&] {
        ASSERT_TRUE(cancelled.offer([&] {
            started = true;
            waitForStop();
        }));
        while (!started.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        job.cancel();
        cancelled.token().throwIfCancelled();
    }),
                 CancellationError);
    EXPECT_EQ(stopped.load(), 4);
}

} // namespace Pallesk
