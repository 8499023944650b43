#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace Pallesk {

// How one S3 connection sends again a request that met a passing failure (Error::isRetryable: an answer of
// 500, 502, 503 or 504, or a connection that broke before any byte of the answer): up to `tries` sends in
// all, waiting between them for a time that doubles from firstWait up to longestWait, each wait drawn
// between its half and its whole (the jitter that keeps many clients from coming back together). An answer
// with Retry-After is not sent again before that time; one that asks for more than longestRetryAfter ends
// the tries. Tests shorten the waits.
struct S3Retries {
    int tries = 5;
    std::chrono::milliseconds firstWait{250};
    std::chrono::milliseconds longestWait{10'000};
    std::chrono::seconds longestRetryAfter{30};

    // The wait after the failed send number `tried` (1 for the first send), or none when no send follows:
    // the tries are spent, or the answer's Retry-After asks for too long.
    [[nodiscard]] std::optional<std::chrono::milliseconds>
    waitAfter(int tried, const std::optional<QString>& retryAfter, const QDateTime& now) const;

    // A Retry-After header (whole seconds, or an HTTP date) as a wait from now; none when it reads as
    // neither. A date that has passed is no wait.
    [[nodiscard]] static std::optional<std::chrono::milliseconds> retryAfterWait(const QString& header,
                                                                                 const QDateTime& now);
};

} // namespace Pallesk
