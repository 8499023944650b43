/*
 * Checks the system clock's sleeps against real time, and the conversions between seconds and
 * durations. The upper bounds are loose, so a slow machine doesn't fail them. Cancellation reaches
 * a sleep through the thread's current token, not through an argument.
 */
#include "CancellationToken.h"
#include "Error.h"
#include "MonotonicClock.h"
#include "ThreadWatch.h"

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
    EXPECT_LT(slept, 10s) << "milliseconds, not seconds";
    clock->sleepUntil(before); // a deadline in the past returns at once
}

TEST(MonotonicClock, CancellationCutsASleepShort)
{
    const auto clock = MonotonicClock::system();
    CancellationToken token;
    CurrentCancellation::Scope scope(token);
    Testing::ThreadWatch sleeping;
    std::thread canceller([token, &sleeping] {
        // Holds the cancel back until the other thread sleeps, so that it interrupts a sleep under
        // way instead of preventing one.
        EXPECT_TRUE(sleeping.waitUntilAsleep());
        token.cancel();
    });
    const auto before = clock->now();
    sleeping.mark();
    EXPECT_THROW(clock->sleepFor(60s), CancellationError);
    canceller.join();
    EXPECT_LT(clock->now() - before, 20s) << "the cancel, not the minute, ended the sleep";
    EXPECT_THROW(clock->sleepFor(1ms), CancellationError); // already cancelled
}

TEST(MonotonicClock, Conversions)
{
    EXPECT_EQ(durationFromSeconds(0.25), 250ms);
    // A negative length becomes zero, while secondsBetween() keeps the sign: from 11 s to 10 s is
    // -1.
    EXPECT_EQ(durationFromSeconds(-1), MonotonicClock::Duration::zero());
    const MonotonicClock::Instant a{10s};
    EXPECT_DOUBLE_EQ(secondsBetween(a, a + 1500ms), 1.5);
    EXPECT_DOUBLE_EQ(secondsBetween(a + 1s, a), -1.0);
}
