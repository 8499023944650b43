/*
 * Rations progress reports by timing each call against the last one let through, under one lock.
 */
#include "ProgressThrottle.h"

namespace Pallesk {

ProgressThrottle::ProgressThrottle(double intervalInSeconds, std::shared_ptr<MonotonicClock> clock)
    : m_intervalInSeconds(intervalInSeconds), m_interval(durationFromSeconds(intervalInSeconds)),
      m_clock(std::move(clock))
{}

bool ProgressThrottle::shouldUpdate()
{
    std::lock_guard lock(m_lock);
    const auto now = m_clock->now();
    if (m_lastDate && now - *m_lastDate < m_interval)
        return false;
    // Refused calls leave this mark alone: at 0.1 s, calls at 0, 0.06 and 0.12 answer yes, no,
    // yes.
    m_lastDate = now;
    return true;
}

} // namespace Pallesk
