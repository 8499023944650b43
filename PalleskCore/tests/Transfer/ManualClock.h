#pragma once

#include "MonotonicClock.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace Pallesk::Testing {

// A clock that moves only when the test moves it. Sleepers wake when the time reaches their deadline or
// their job is cancelled.
class ManualClock final : public MonotonicClock {
public:
    explicit ManualClock(QDateTime startDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));

    [[nodiscard]] Instant now() const override;
    [[nodiscard]] QDateTime currentDate() const override;
    void sleepUntil(Instant deadline) const override;

    void advance(Duration duration);
    void advanceSeconds(double seconds) { advance(durationFromSeconds(seconds)); }
    // Moves the wall clock alone, as a user or NTP setting it would.
    void setWallClockOffset(qint64 milliseconds);

    // Threads asleep right now, and a wait (real time, bounded) until there are at least count of them.
    [[nodiscard]] int sleeperCount() const;
    // The deadline of the latest sleep that began.
    [[nodiscard]] std::optional<Instant> lastDeadline() const;
    bool waitForSleepers(int count, int timeoutMilliseconds = 5000) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Instant m_now{Duration(1'000'000'000'000)};
    QDateTime m_startDate;
    qint64 m_wallOffset = 0;
    Instant m_start = m_now;
    mutable int m_sleepers = 0;
    mutable std::optional<Instant> m_lastDeadline;
};

} // namespace Pallesk::Testing
