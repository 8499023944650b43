#pragma once

#include "MonotonicClock.h"

#include <QtGlobal>

#include <mutex>
#include <optional>

namespace Pallesk {

// One byte-rate limit and its schedule, shared by every transfer to or from one server in one direction, so
// that together they approach the limit. Callable from any thread; the lock is held for a few operations only
// and never across a sleep.
class BandwidthLimiter {
public:
    struct State {
        // Absent, 0 or negative: no limit.
        std::optional<qint64> bytesPerSecond;
        // When every byte counted so far has been paid for; absent until the first limited chunk and after
        // every change of the limit.
        std::optional<MonotonicClock::Instant> caughtUpAt;
    };

    explicit BandwidthLimiter(std::optional<qint64> bytesPerSecond = std::nullopt);
    BandwidthLimiter(const BandwidthLimiter&) = delete;
    BandwidthLimiter& operator=(const BandwidthLimiter&) = delete;

    [[nodiscard]] std::optional<qint64> bytesPerSecond() const;
    // Sets the limit and starts a fresh schedule (nothing owed under the old limit carries over).
    void setBytesPerSecond(std::optional<qint64> bytesPerSecond);

    // Advances the schedule by byteCount bytes sent at now and answers how long the sender must wait (zero
    // or positive). Idle time earns no credit.
    [[nodiscard]] MonotonicClock::Duration delay(qint64 byteCount, MonotonicClock::Instant now);

    [[nodiscard]] State state() const;

private:
    mutable std::mutex m_lock;
    State m_state;
};

} // namespace Pallesk
