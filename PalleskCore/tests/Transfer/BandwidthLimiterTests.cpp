/*
 * Checks how long a sender has to wait after each chunk to keep within a byte rate. The limiter
 * remembers when all bytes so far are paid for, and each new chunk extends that moment. The tests
 * pass the time in, so nothing sleeps.
 */
#include "BandwidthLimiter.h"

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace std::chrono_literals;

namespace {
const MonotonicClock::Instant t0{std::chrono::seconds(1000)};

double seconds(MonotonicClock::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}
} // namespace

TEST(BandwidthLimiter, PaysForEachChunkAfterTheLast)
{
    BandwidthLimiter limiter(100);
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(50, t0)), 0.5);
    // The first chunk is paid for at 0.5 s and this one adds another 0.5, so at 0.2 s there are
    // 0.8 s left.
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(50, t0 + 200ms)), 0.8);
    EXPECT_EQ(limiter.state().caughtUpAt, t0 + 1s);
}

TEST(BandwidthLimiter, NoLimitGivesNoDelayAndNoSchedule)
{
    // No value, zero and a negative rate all mean unlimited.
    for (const auto limit : {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(-5)}) {
        BandwidthLimiter limiter(limit);
        EXPECT_EQ(limiter.delay(1'000'000, t0), MonotonicClock::Duration::zero());
        EXPECT_EQ(limiter.delay(1'000'000, t0 + 1ms), MonotonicClock::Duration::zero());
        EXPECT_FALSE(limiter.state().caughtUpAt);
    }
}

TEST(BandwidthLimiter, IdleTimeEarnsNoCreditAndLeavesNoDebt)
{
    BandwidthLimiter limiter(1000);
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(500, t0)), 0.5);
    // A pause of ten seconds: the next chunk pays only for its own bytes, from now.
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(100, t0 + 10s)), 0.1);
    EXPECT_EQ(limiter.state().caughtUpAt, t0 + 10s + 100ms);
}

TEST(BandwidthLimiter, ChangingTheLimitStartsAFreshSchedule)
{
    BandwidthLimiter limiter(10);
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(100, t0)), 10.0); // ten seconds owed
    // Drops the ten seconds owed; otherwise the next chunk would still wait for them.
    limiter.setBytesPerSecond(1000);
    EXPECT_FALSE(limiter.state().caughtUpAt);
    EXPECT_EQ(limiter.bytesPerSecond(), 1000);
    EXPECT_DOUBLE_EQ(seconds(limiter.delay(100, t0 + 1s)), 0.1);
}

TEST(BandwidthLimiter, SharedByTwoSendersAddsUpTheirBytes)
{
    BandwidthLimiter limiter(1000);
    // Two transfers send 500 bytes each at the same instant: together they owe one second.
    const auto first = limiter.delay(500, t0);
    // Starts where the first sender's debt ends, at 0.5 s.
    const auto second = limiter.delay(500, t0);
    EXPECT_DOUBLE_EQ(seconds(first), 0.5);
    EXPECT_DOUBLE_EQ(seconds(second), 1.0);
}
