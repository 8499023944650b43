#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace Pallesk {

// Splits work over a range of positions into contiguous shares run at once: the calling thread takes the
// first, short-lived threads the others. For CPU-bound passes over large lists on a worker (sort keys, sorted
// runs), never for waiting.
namespace ParallelShares {

struct Share {
    size_t begin;
    size_t end;
};

// The shares of [0, count): one per thread (at most a few less than the cores, and at most 8), none shorter
// than minimumShare, so that a short range is a single share.
[[nodiscard]] std::vector<Share> split(size_t count, size_t minimumShare);

// Runs work on every share, one thread each, and waits for all; the first exception thrown by a share is
// rethrown once all have ended. A thread that cannot be started leaves its share to the calling thread.
void run(const std::vector<Share>& shares, const std::function<void(Share)>& work);

} // namespace ParallelShares

} // namespace Pallesk
