/*
 * Reads and sleeps on the boot-time clock, and converts between its nanosecond instants and
 * seconds. A sleep waits on two descriptors at once, a timer for the deadline and an eventfd that
 * the current job's cancellation writes to, so either one ends it. The system clock is created on
 * first use and shared from then on.
 */
#include "MonotonicClock.h"

#include "CancellationToken.h"
#include "Error.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace Pallesk {

BootTimeClock::time_point BootTimeClock::now() noexcept
{
    timespec reading{};
    clock_gettime(CLOCK_BOOTTIME, &reading);
    return time_point(duration(std::int64_t(reading.tv_sec) * 1'000'000'000 + reading.tv_nsec));
}

namespace {

// Reads errno, so it has to be called before another call can change it.
[[noreturn]] void throwTimerError()
{
    throw GenericError(
        QStringLiteral("The system couldn’t set a timer (%1).").arg(QString::fromLocal8Bit(strerror(errno))));
}

// Splits nanoseconds into whole seconds and the rest: 1,500,000,000 becomes 1 s and 500,000,000
// ns.
timespec toTimespec(MonotonicClock::Instant instant)
{
    const auto nanoseconds = instant.time_since_epoch().count();
    return timespec{time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)};
}

// Sleeps on a CLOCK_BOOTTIME timer fd, woken early through an eventfd when the job is cancelled.
class SystemClock final : public MonotonicClock {
public:
    [[nodiscard]] Instant now() const override { return BootTimeClock::now(); }
    [[nodiscard]] QDateTime currentDate() const override { return QDateTime::currentDateTimeUtc(); }

    void sleepUntil(Instant deadline) const override
    {
        const auto token = CurrentCancellation::token();
        token.throwIfCancelled();
        if (deadline <= now())
            return;
        UniqueFd timer(timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC));
        // Shared with the cancel callback, which may still run after this sleep has ended.
        const auto wake = std::make_shared<UniqueFd>(eventfd(0, EFD_CLOEXEC));
        if (timer.get() < 0 || wake->get() < 0)
            throwTimerError();
        itimerspec setting{};
        setting.it_value = toTimespec(deadline);
        // The deadline is set as an absolute time, so the time spent setting up doesn't lengthen
        // the sleep.
        if (timerfd_settime(timer.get(), TFD_TIMER_ABSTIME, &setting, nullptr) != 0)
            throwTimerError();
        auto registration = token.onCancel([wake] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(wake->get(), &one, sizeof one);
        });
        pollfd fds[2] = {{timer.get(), POLLIN, 0}, {wake->get(), POLLIN, 0}};
        while (true) {
            const int ready = ::poll(fds, 2, -1);
            // A signal only restarts the wait; the timer keeps its deadline, so no remaining time
            // has to be worked out.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                throwTimerError();
            break;
        }
        registration.reset();
        // The loop doesn't look at which descriptor woke it, so this check turns a cancellation
        // into its exception, even when the deadline has passed as well.
        token.throwIfCancelled();
    }
};

} // namespace

std::shared_ptr<MonotonicClock> MonotonicClock::system()
{
    static const std::shared_ptr<MonotonicClock> shared = std::make_shared<SystemClock>();
    return shared;
}

MonotonicClock::Duration durationFromSeconds(double seconds)
{
    // Written as a negation so that NaN, for which the comparison is false, gives zero too.
    if (!(seconds > 0))
        return MonotonicClock::Duration::zero();
    return MonotonicClock::Duration(std::llround(seconds * 1e9));
}

double secondsBetween(MonotonicClock::Instant from, MonotonicClock::Instant to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace Pallesk
