/*
 * Works out the pause before a failed request is sent again. A wait that doubles up to a limit is
 * drawn at random, then raised to what the answer's Retry-After asks for.
 */
#include "S3Retries.h"

#include "S3Dates.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Pallesk {

std::optional<std::chrono::milliseconds> S3Retries::retryAfterWait(const QString& header,
                                                                   const QDateTime& now)
{
    const QString text = header.trimmed();
    bool isNumber = false;
    const qint64 seconds = text.toLongLong(&isNumber);
    // A negative number of seconds counts as no wait.
    if (isNumber)
        return std::chrono::milliseconds(std::max<qint64>(seconds, 0) * 1000);
    if (const auto date = parseHTTPDate(text))
        return std::chrono::milliseconds(std::max<qint64>(now.msecsTo(*date), 0));
    return std::nullopt;
}

std::optional<std::chrono::milliseconds>
S3Retries::waitAfter(int tried, const std::optional<QString>& retryAfter, const QDateTime& now) const
{
    if (tried >= tries)
        return std::nullopt;
    // Doubling from the first wait, without overflowing for long runs of tries.
    std::chrono::milliseconds ceiling = firstWait;
    // With the default waits, the third failure gives 250, 500, then 1000 ms.
    for (int repeat = 1; repeat < tried && ceiling < longestWait; ++repeat)
        ceiling *= 2;
    ceiling = std::min(ceiling, longestWait);
    const qint64 half = ceiling.count() / 2;
    // The bound is exclusive, hence the added 1: for 1000 ms the wait falls between 500 and 1000,
    // both included.
    std::chrono::milliseconds wait(half + qint64(QRandomGenerator::global()->bounded(quint64(half + 1))));
    if (retryAfter) {
        if (const auto asked = retryAfterWait(*retryAfter, now)) {
            if (*asked > longestRetryAfter)
                return std::nullopt;
            wait = std::max(wait, *asked);
        }
    }
    return wait;
}

} // namespace Pallesk
