#pragma once

#include <sys/types.h>

#include <atomic>

namespace Pallesk::Testing {

// Tells a test when another of its threads has reached a blocking wait (on a condition, a lock, a pipe, a
// socket or a child), so that it cancels, releases or checks that wait rather than guessing with a pause:
// the watched thread calls mark() just before the call that waits, and waitUntilAsleep() returns once the
// kernel holds that thread asleep, in one sleep that lasted a look of 20 ms (a lock taken in passing or a
// page read in is over long before that).
class ThreadWatch {
public:
    // Called on the thread to watch.
    void mark();
    // Waits (up to 30 s) until mark() was called and the marked thread sleeps; whether it did.
    [[nodiscard]] bool waitUntilAsleep() const;

private:
    std::atomic<pid_t> m_threadID{0};
};

} // namespace Pallesk::Testing
