#pragma once

#include "TransferConflict.h"
#include "TransferRequest.h"

#include <QString>

#include <functional>

namespace Pallesk::Benchmarks {

// The best time of three runs in seconds, reset before each (the disk synced first).
double bestOfThree(const std::function<void()>& run, const std::function<void()>& reset = {});
// The same over the given number of rounds, for cases whose server's own pace varies from round to round.
double bestOf(int rounds, const std::function<void()>& run, const std::function<void()>& reset = {});
// Runs a transfer through the engine on a thread of its own, as queue jobs do, answering every conflict
// with the resolution; throws its failure.
void runTransfer(const TransferRequest& request, ConflictResolution resolution);
// "CASE: ours=S peer=S ratio=R".
void reportCase(const char* name, double ours, double peer);
// "peak RSS WHEN: N MiB".
void printPeakMemory(const char* when);

// Whether the case runs: all do unless PALLESK_BENCH_ONLY names some (separated by commas).
[[nodiscard]] bool runsCase(const char* name);
// The small-file tree of the server cases: 2,000 files of 8 KiB of random bytes in 40 folders below root.
void writeSmallFileTree(const QString& root);
inline constexpr int smallTreeFiles = 2000;
// Starts a new peak of the resident memory (the kernel's high-water mark, reset through clear_refs) from the
// memory in use (freed memory is handed back first).
void resetPeakMemory();
// "NAME: ours=N MiB": the peak since the last reset; answers N.
qint64 reportPeakMemory(const char* name);

} // namespace Pallesk::Benchmarks
