#pragma once

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <memory>

namespace Pallesk {

// CLOCK_BOOTTIME as a std::chrono clock: it never jumps with the wall clock and keeps counting while the
// computer sleeps.
struct BootTimeClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<BootTimeClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
};

// The time source of durations, schedules and rate limits. The system clock reads CLOCK_BOOTTIME; tests
// inject a clock they move by hand. currentDate() is the wall-clock date that goes with now(), for times
// shown to people and stored in records.
class MonotonicClock {
public:
    using Instant = BootTimeClock::time_point;
    using Duration = std::chrono::nanoseconds;

    virtual ~MonotonicClock() = default;

    [[nodiscard]] virtual Instant now() const = 0;
    [[nodiscard]] virtual QDateTime currentDate() const = 0;
    // Blocks until now() reaches deadline (at once when it has). Throws CancellationError as soon as the
    // current job is cancelled, also while sleeping.
    virtual void sleepUntil(Instant deadline) const = 0;
    void sleepFor(Duration duration) const { sleepUntil(now() + duration); }

    // The shared system clock.
    [[nodiscard]] static std::shared_ptr<MonotonicClock> system();
};

// Seconds (with fraction) as a duration, rounded to the nanosecond; negative values give zero.
[[nodiscard]] MonotonicClock::Duration durationFromSeconds(double seconds);
// The seconds from one instant to another (negative when `to` is earlier).
[[nodiscard]] double secondsBetween(MonotonicClock::Instant from, MonotonicClock::Instant to);

} // namespace Pallesk
