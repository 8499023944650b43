#include "TransfersSummary.h"

namespace Pallesk::TransfersSummary {

namespace {
// 100 × part ÷ whole, cut toward zero, without overflowing for large byte counts.
qint64 hundredths(qint64 part, qint64 whole)
{
    return qint64((__int128(part) * 100) / whole);
}
} // namespace

qint64 percentage(const Job& job)
{
    if (job.totalBytes >= 1)
        return hundredths(qMin(job.completedBytes, job.totalBytes), job.totalBytes);
    if (job.totalItems >= 1)
        return hundredths(job.completedItems, job.totalItems);
    return 0;
}

QString text(const QList<Job>& jobs)
{
    const QString title = QStringLiteral("Transfers");
    if (jobs.isEmpty())
        return title;
    if (jobs.size() == 1) {
        const auto& job = jobs.first();
        return job.isPaused ? QStringLiteral("%1 — paused at %2%").arg(title).arg(percentage(job))
                            : QStringLiteral("%1 — %2%").arg(title).arg(percentage(job));
    }
    qint64 totalBytes = 0;
    qint64 completedBytes = 0;
    for (const auto& job : jobs) {
        totalBytes += job.totalBytes;
        completedBytes += job.completedBytes;
    }
    if (totalBytes < 1)
        return QStringLiteral("%1 — %2 running").arg(title).arg(jobs.size());
    return QStringLiteral("%1 — %2 running, %3%")
        .arg(title)
        .arg(jobs.size())
        .arg(hundredths(completedBytes, totalBytes));
}

} // namespace Pallesk::TransfersSummary
