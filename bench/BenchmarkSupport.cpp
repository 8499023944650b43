/*
 * Shared helpers of the benchmark programs: they time a piece of work, run a transfer, create test
 * data, measure peak memory and print results in fixed formats. Timing keeps the fastest round,
 * with the reset and the disk sync done before the clock starts. For memory, a reset starts a new
 * peak, the case runs, and the report then reads that peak from the kernel.
 */
#include "BenchmarkSupport.h"

#include "CancellationToken.h"
#include "Error.h"
#include "TransferEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Pallesk::Benchmarks {

double bestOfThree(const std::function<void()>& run, const std::function<void()>& reset)
{
    return bestOf(3, run, reset);
}

double bestOf(int rounds, const std::function<void()>& run, const std::function<void()>& reset)
{
    // Larger than any real time, so the first round always replaces it. With no rounds at all this
    // value itself is returned.
    double best = 1e100;
    for (int i = 0; i < rounds; ++i) {
        // The reset runs before the sync, so what it writes is flushed too and does not slow the
        // timed part.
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
    // An exception leaving a thread's function would end the program. It is kept here and rethrown
    // on the caller's thread, after the join, when the job can no longer write to it.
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
    // Linux gives ru_maxrss in KiB, hence the division by 1024.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %s: %ld MiB\n", when, usage.ru_maxrss / 1024);
    std::fflush(stdout);
}

bool runsCase(const char* name)
{
    // An empty variable counts as unset. Names must match exactly, and spaces around the commas
    // are not removed.
    const auto only = qEnvironmentVariable("PALLESK_BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QString::fromLatin1(name));
}

void writeSmallFileTree(const QString& root)
{
    constexpr int folders = 40;
    constexpr qsizetype fileSize = 8 * 1024;
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly))
        throw GenericError(QStringLiteral("/dev/urandom can’t be read"));
    for (int folder = 0; folder < folders; ++folder) {
        const auto path = root + QStringLiteral("/folder%1").arg(folder, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(path))
            throw GenericError(QStringLiteral("can’t make ") + path);
        // 2000 files over 40 folders make 50 in each, from folder00/file00.bin to
        // folder39/file49.bin. Existing files of these names are overwritten.
        for (int file = 0; file < smallTreeFiles / folders; ++file) {
            QFile out(path + QStringLiteral("/file%1.bin").arg(file, 2, 10, QLatin1Char('0')));
            if (!out.open(QIODevice::WriteOnly) || out.write(random.read(fileSize)) != fileSize)
                throw GenericError(QStringLiteral("can’t write ") + out.fileName());
        }
    }
}

void resetPeakMemory()
{
    // What earlier cases freed goes back to the system first, so that the new peak starts from what is in
    // use.
    ::malloc_trim(0);
    // Writing "5" resets the peak the kernel keeps for this process. If the file can't be opened,
    // the old peak stays and later reports include it.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Takes the VmHWM line, whose value is in KiB: "VmHWM:  123456 kB" gives 123456, reported as 120
// MiB since the division drops the rest. Without that line the result is 0.
qint64 reportPeakMemory(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 kib = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const auto& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                kib = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    std::printf("%s: ours=%lld MiB\n", name, static_cast<long long>(kib / 1024));
    std::fflush(stdout);
    return kib / 1024;
}

} // namespace Pallesk::Benchmarks
