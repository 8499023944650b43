/*
 * Parks threads on a pause gate and checks who waits, who is counted and what frees them: a resume
 * or a cancellation. Threads in waitWhilePaused show in waitingCount(), those in blockWhilePaused
 * do not. Checks on parked threads come before the call that frees them, and the joins come before
 * the final counts.
 */
#include "ThreadWatch.h"
#include "TransferPauseGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Pallesk;
using namespace std::chrono_literals;

namespace {
// Polls about once per millisecond, for at least 30 seconds if the condition stays false, then
// asks one last time.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 30000 && !condition(); ++i)
        std::this_thread::sleep_for(1ms);
    return condition();
}
} // namespace

TEST(TransferPauseGate, OpenGateLetsThrough)
{
    TransferPauseGate gate;
    EXPECT_FALSE(gate.isPaused());
    gate.waitWhilePaused();
    gate.blockWhilePaused(CancellationToken());
    gate.resume(); // resuming an open gate changes nothing
    EXPECT_FALSE(gate.isPaused());
    EXPECT_EQ(gate.waitingCount(), 0);
}

TEST(TransferPauseGate, ParkedWaitersAllContinueAfterOneResume)
{
    TransferPauseGate gate;
    gate.pause();
    gate.pause(); // a flag, not a counter
    std::atomic<int> continued = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            gate.waitWhilePaused();
            ++continued;
        });
    Testing::ThreadWatch blockedWatch;
    std::thread blocked([&] {
        blockedWatch.mark();
        gate.blockWhilePaused(CancellationToken());
        ++continued;
    });
    ASSERT_TRUE(eventually([&] { return gate.waitingCount() == 3; }));
    // Four threads wait but the count stops at 3, so the fourth is checked by seeing it asleep.
    EXPECT_TRUE(blockedWatch.waitUntilAsleep());
    EXPECT_EQ(continued, 0);
    gate.resume();
    for (auto& waiter : waiters)
        waiter.join();
    blocked.join();
    EXPECT_EQ(continued, 4);
    EXPECT_EQ(gate.waitingCount(), 0);
}

TEST(TransferPauseGate, CancelledWaiterContinuesToMeetItsCancellation)
{
    TransferPauseGate gate;
    gate.pause();
    CancellationToken job;
    CancellationToken providerThread;
    std::thread waiter([&] {
        CurrentCancellation::Scope scope(job);
        gate.waitWhilePaused();
    });
    std::thread blocked([&] { gate.blockWhilePaused(providerThread); });
    ASSERT_TRUE(eventually([&] { return gate.waitingCount() == 1; }));
    // One waiter finds its token through the Scope on its thread, the other got its token as an
    // argument, so each needs its own cancel.
    job.cancel();
    providerThread.cancel();
    waiter.join();
    blocked.join();
    // The waiters left through their tokens; the gate itself stays shut.
    EXPECT_TRUE(gate.isPaused());
    EXPECT_EQ(gate.waitingCount(), 0);
}
