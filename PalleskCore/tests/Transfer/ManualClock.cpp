/*
 * Simulates time for tests: a sleeper blocks until advance() brings the time to its deadline or
 * its token is cancelled. One mutex guards the changing state, and one condition variable serves
 * both the sleepers and waitForSleepers(). A test can therefore wait until a sleep has begun and
 * then move the time.
 */
#include "ManualClock.h"

#include "CancellationToken.h"

namespace Pallesk::Testing {

ManualClock::ManualClock(QDateTime startDate) : m_startDate(std::move(startDate)) {}

MonotonicClock::Instant ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

QDateTime ManualClock::currentDate() const
{
    std::lock_guard lock(m_mutex);
    // Advancing 1,500 ms with an offset of -500 gives the start date plus 1,000 ms; now() ignores
    // the offset.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start).count();
    return m_startDate.addMSecs(elapsed + m_wallOffset);
}

void ManualClock::sleepUntil(Instant deadline) const
{
    const auto token = CurrentCancellation::token();
    auto registration = token.onCancel([this] {
        // Without the mutex, a cancel could fall between the predicate's check and the wait, and
        // its notification would be lost.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    ++m_sleepers;
    m_lastDeadline = deadline;
    // Wakes waitForSleepers(), which shares this condition variable.
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_now >= deadline || token.isCancelled(); });
    --m_sleepers;
    lock.unlock();
    token.throwIfCancelled();
}

void ManualClock::advance(Duration duration)
{
    std::lock_guard lock(m_mutex);
    m_now += duration;
    m_changed.notify_all();
}

void ManualClock::setWallClockOffset(qint64 milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_wallOffset = milliseconds;
}

std::optional<MonotonicClock::Instant> ManualClock::lastDeadline() const
{
    std::lock_guard lock(m_mutex);
    return m_lastDeadline;
}

int ManualClock::sleeperCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sleepers;
}

bool ManualClock::waitForSleepers(int count, int timeoutMilliseconds) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                              [&] { return m_sleepers >= count; });
}

} // namespace Pallesk::Testing
