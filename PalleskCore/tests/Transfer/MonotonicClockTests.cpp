#include "CancellationToken.h"
#include "Error.h"
#include "MonotonicClock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;
using namespace std::chrono_literals;

TEST(MonotonicClock, SleepsAtLeastTheDuration)
{
    const auto clock = MonotonicClock::system();
    const auto before = clock->now();
    clock->sleepFor(30ms);
    const auto slept = clock->now() - before;
    EXPECT_GE(slept, 30ms);
    EXPECT_LT(slept, 2s);
    clock->sleepUntil(before); // a deadline in the past returns at once
}

TEST(MonotonicClock, CancellationCutsASleepShort)
{
    const auto clock = MonotonicClock::system();
    CancellationToken token;
    CurrentCancellation::Scope scope(token);
    std::thread canceller([token] {
        std::this_thread::sleep_for(20ms);
        token.cancel();
    });
    const auto before = clock->now();
    EXPECT_THROW(clock->sleepFor(60s), CancellationError);
    canceller.join();
    EXPECT_LT(clock->now() - before, 5s);
    EXPECT_THROW(clock->sleepFor(1ms), CancellationError); // already cancelled
}

TEST(MonotonicClock, Conversions)
{
    EXPECT_EQ(durationFromSeconds(0.25), 250ms);
    EXPECT_EQ(durationFromSeconds(-1), MonotonicClock::Duration::zero());
    const MonotonicClock::Instant a{10s};
    EXPECT_DOUBLE_EQ(secondsBetween(a, a + 1500ms), 1.5);
    EXPECT_DOUBLE_EQ(secondsBetween(a + 1s, a), -1.0);
}
