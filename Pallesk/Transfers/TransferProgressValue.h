#pragma once

class QProgressBar;

namespace Pallesk {

class TransferJob;

// How far a job has come as a progress bar shows it, shared by the transfers list and the cards.
namespace TransferProgressValue {

// A bar's range in determinate mode; an indeterminate (busy) bar has the range 0 to 0.
inline constexpr int steps = 1000;

// Completed over total bytes when a byte total is known, else completed over total items, else 0; never
// above 1.
[[nodiscard]] double fraction(const TransferJob& job);
// Sets the bar's mode (changing it only when it differs) and, when determinate, its value.
void apply(QProgressBar* bar, const TransferJob& job, bool indeterminate);

} // namespace TransferProgressValue

} // namespace Pallesk
