/*
 * Turns byte counts into waiting times for a shared rate limit: a limited call to delay pushes one
 * common finish time further, and the caller does the waiting itself.
 */
#include "BandwidthLimiter.h"

namespace Pallesk {

BandwidthLimiter::BandwidthLimiter(std::optional<qint64> bytesPerSecond)
{
    m_state.bytesPerSecond = bytesPerSecond;
}

std::optional<qint64> BandwidthLimiter::bytesPerSecond() const
{
    std::lock_guard lock(m_lock);
    return m_state.bytesPerSecond;
}

void BandwidthLimiter::setBytesPerSecond(std::optional<qint64> bytesPerSecond)
{
    std::lock_guard lock(m_lock);
    m_state.bytesPerSecond = bytesPerSecond;
    m_state.caughtUpAt.reset();
}

MonotonicClock::Duration BandwidthLimiter::delay(qint64 byteCount, MonotonicClock::Instant now)
{
    std::lock_guard lock(m_lock);
    if (!m_state.bytesPerSecond || *m_state.bytesPerSecond < 1)
        return MonotonicClock::Duration::zero();
    // Chunks queue behind the ones already counted: at 1000 bytes per second, two chunks of 500
    // bytes sent at the same moment on a fresh schedule wait 0.5 s and 1 s.
    auto start = m_state.caughtUpAt.value_or(now);
    if (now >= start)
        start = now;
    const double seconds = double(byteCount) / double(*m_state.bytesPerSecond);
    m_state.caughtUpAt = start + durationFromSeconds(seconds);
    return *m_state.caughtUpAt - now;
}

BandwidthLimiter::State BandwidthLimiter::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

} // namespace Pallesk
