/*
 * Cuts a range into shares with split and executes them at once with run, which collects
 * exceptions and rethrows one after the joins.
 */
#include "ParallelShares.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace Pallesk::ParallelShares {

namespace {

constexpr size_t maximumThreads = 8;

} // namespace

std::vector<Share> split(size_t count, size_t minimumShare)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t byLength = count / std::max<size_t>(minimumShare, 1);
    const size_t shares = std::clamp<size_t>(byLength, 1, std::min(maximumThreads, cores));
    // Rounded up so that the shares cover the range: 100 positions in 3 shares give a length of
    // 34, hence [0,34), [34,68) and [68,100). A count of 0 gives length 0 and the single share
    // [0,0).
    const size_t length = (count + shares - 1) / shares;
    std::vector<Share> result;
    for (size_t begin = 0; begin < count || result.empty(); begin += length)
        result.push_back({begin, std::min(begin + length, count)});
    return result;
}

void run(const std::vector<Share>& shares, const std::function<void(Share)>& work)
{
    // One slot per share, so the threads write without a lock. The slots are read after the inner
    // block has joined the threads, and the lowest index wins, not the earliest failure.
    std::vector<std::exception_ptr> failures(shares.size());
    const auto runShare = [&](size_t index) {
        try {
            work(shares[index]);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    std::vector<size_t> leftOver;
    {
        std::vector<std::jthread> threads;
        for (size_t index = 1; index < shares.size(); ++index) {
            try {
                threads.emplace_back(runShare, index);
            } catch (const std::system_error&) {
                leftOver.push_back(index);
            }
        }
        if (!shares.empty())
            runShare(0);
        for (const auto index : leftOver)
            runShare(index);
    }
    for (const auto& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace Pallesk::ParallelShares
