/*
 * Checks that a throttle lets reports through no more often than its interval allows, on a clock
 * moved by hand so that no test waits in real time. The first call passes at once; after that the
 * time since the last report that passed decides, not the time since the last call. The last test
 * calls one throttle from eight threads while the clock stands still.
 */
#include "ManualClock.h"
#include "ProgressThrottle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace Pallesk;
using Pallesk::Testing::ManualClock;

TEST(ProgressThrottle, LetsOneReportThroughPerInterval)
{
    auto clock = std::make_shared<ManualClock>();
    ProgressThrottle throttle(0.2, clock);
    EXPECT_EQ(throttle.intervalInSeconds(), 0.2);
    EXPECT_TRUE(throttle.shouldUpdate());
    struct Step {
        double secondsSinceStart;
        bool passes;
    };
    // Times after the report that passed at 0.
    const Step steps[] = {{0.05, false}, {0.1, false}, {0.19, false},
                          {0.2, true},   {0.3, false}, {0.45, true}};
    // The clock moves by differences, so this holds the time already reached. 0.3 is only 0.1 s
    // after the pass at 0.2; 0.45 is 0.25 s after it.
    double at = 0;
    for (const auto& step : steps) {
        clock->advanceSeconds(step.secondsSinceStart - at);
        at = step.secondsSinceStart;
        EXPECT_EQ(throttle.shouldUpdate(), step.passes) << step.secondsSinceStart;
    }
}

TEST(ProgressThrottle, IgnoresTheWallClock)
{
    // Setting the computer's clock back an hour must not silence reports for an hour.
    auto clock = std::make_shared<ManualClock>();
    ProgressThrottle throttle(0.1, clock);
    EXPECT_TRUE(throttle.shouldUpdate());
    clock->setWallClockOffset(-3'600'000);
    clock->advanceSeconds(0.1);
    EXPECT_TRUE(throttle.shouldUpdate());
}

TEST(ProgressThrottle, SimultaneousCallersLetExactlyOneThrough)
{
    auto clock = std::make_shared<ManualClock>();
    ProgressThrottle throttle(1.0, clock);
    constexpr int callers = 8;
    std::atomic<int> passed = 0;
    // Holds the threads until all eight have arrived, so that their calls overlap.
    std::barrier start(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            if (throttle.shouldUpdate())
                ++passed;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(passed, 1);
}
