#pragma once

#include <QList>
#include <QString>

namespace Pallesk {

// The text the toolbar's Transfers button shows as its tooltip and description, from the jobs that run or
// are paused.
namespace TransfersSummary {

struct Job {
    bool isPaused = false;
    qint64 totalBytes = 0;
    qint64 completedBytes = 0;
    qint64 totalItems = 0;
    qint64 completedItems = 0;
};

// "Transfers", "Transfers — 42%", "Transfers — paused at 42%", "Transfers — 3 running" or
// "Transfers — 3 running, 42%"; percentages are whole numbers cut toward zero.
[[nodiscard]] QString text(const QList<Job>& runningOrPausedJobs);

// One job's percentage: of its bytes (capped at 100) when it knows a byte total, else of its items.
[[nodiscard]] qint64 percentage(const Job& job);

} // namespace TransfersSummary

} // namespace Pallesk
