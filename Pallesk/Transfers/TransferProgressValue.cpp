#include "TransferProgressValue.h"

#include "TransferJob.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace Pallesk::TransferProgressValue {

double fraction(const TransferJob& job)
{
    const auto& progress = job.progress;
    double value = 0;
    if (progress.totalBytes > 0)
        value = double(progress.completedBytes) / double(progress.totalBytes);
    else if (progress.totalItems > 0)
        value = double(progress.completedItems) / double(progress.totalItems);
    return std::clamp(value, 0.0, 1.0);
}

void apply(QProgressBar* bar, const TransferJob& job, bool indeterminate)
{
    const int maximum = indeterminate ? 0 : steps;
    if (bar->maximum() != maximum)
        bar->setRange(0, maximum);
    if (!indeterminate) {
        const int value = int(std::lround(fraction(job) * steps));
        if (bar->value() != value) {
            // QProgressBar repaints at once when its value moves a pixel; with updates off the change is only
            // scheduled, so a reload of many rows draws each bar once, with the next frame.
            const bool updates = bar->updatesEnabled();
            bar->setUpdatesEnabled(false);
            bar->setValue(value);
            bar->setUpdatesEnabled(updates);
        }
    }
}

} // namespace Pallesk::TransferProgressValue
