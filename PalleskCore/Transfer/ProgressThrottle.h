#pragma once

#include "MonotonicClock.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

// Lets a progress report through at most once per interval; callable from any thread. The first call
// answers yes. Time is the monotonic clock's, so setting the wall clock back never silences reports.
class ProgressThrottle {
public:
    explicit ProgressThrottle(double intervalInSeconds,
                              std::shared_ptr<MonotonicClock> clock = MonotonicClock::system());

    [[nodiscard]] double intervalInSeconds() const { return m_intervalInSeconds; }

    // True when at least the interval has passed since the last report that passed (which this one then
    // becomes); two simultaneous calls after a quiet interval let exactly one through.
    [[nodiscard]] bool shouldUpdate();

private:
    const double m_intervalInSeconds;
    const MonotonicClock::Duration m_interval;
    const std::shared_ptr<MonotonicClock> m_clock;
    std::mutex m_lock;
    std::optional<MonotonicClock::Instant> m_lastDate;
};

} // namespace Pallesk
