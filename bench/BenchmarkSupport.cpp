#include "BenchmarkSupport.h"

#include "CancellationToken.h"
#include "TransferEngine.h"

#include <QElapsedTimer>

#include <cstdio>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace Pallesk::Benchmarks {

double bestOfThree(const std::function<void()>& run, const std::function<void()>& reset)
{
    double best = 1e100;
    for (int i = 0; i < 3; ++i) {
        if (reset)
            reset();
        ::sync();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

void runTransfer(const TransferRequest& request, ConflictResolution resolution)
{
    std::exception_ptr failure;
    std::thread job([&] {
        CurrentCancellation::Scope scope{CancellationToken()};
        TransferEngine engine(
            request, [resolution](const TransferConflict&) { return resolution; },
            [](const TransferProgress&) {}, std::make_shared<TransferPauseGate>(), {});
        try {
            engine.run();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    job.join();
    if (failure)
        std::rethrow_exception(failure);
}

void reportCase(const char* name, double ours, double peer)
{
    std::printf("%s: ours=%.3f peer=%.3f ratio=%.2f\n", name, ours, peer, ours / peer);
    std::fflush(stdout);
}

void printPeakMemory(const char* when)
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %s: %ld MiB\n", when, usage.ru_maxrss / 1024);
    std::fflush(stdout);
}

} // namespace Pallesk::Benchmarks
