#pragma once

#include "TransferConflict.h"
#include "TransferRequest.h"

#include <functional>

namespace Pallesk::Benchmarks {

// The best time of three runs in seconds, reset before each (the disk synced first).
double bestOfThree(const std::function<void()>& run, const std::function<void()>& reset = {});
// Runs a transfer through the engine on a thread of its own, as queue jobs do, answering every conflict
// with the resolution; throws its failure.
void runTransfer(const TransferRequest& request, ConflictResolution resolution);
// "CASE: ours=S peer=S ratio=R".
void reportCase(const char* name, double ours, double peer);
// "peak RSS WHEN: N MiB".
void printPeakMemory(const char* when);

} // namespace Pallesk::Benchmarks
