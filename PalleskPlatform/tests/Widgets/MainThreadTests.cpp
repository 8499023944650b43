/*
 * Checks that a guarded function runs on the main thread and returns its fallback value on
 * another.
 */
#include "MainThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;

namespace {
int guardedEntry()
{
    PALLESK_REQUIRE_MAIN_THREAD(-1);
    return 1;
}
} // namespace

TEST(MainThread, EntryPointsRefuseOtherThreads)
{
    EXPECT_TRUE(MainThread::isCurrent());
    EXPECT_EQ(guardedEntry(), 1);
    bool elsewhere = true;
    int answer = 0;
    // Joining before the checks makes the thread's plain writes visible here.
    std::thread([&] {
        elsewhere = MainThread::isCurrent();
        answer = guardedEntry();
    }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(answer, -1);
}
