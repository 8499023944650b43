// One change of a queue of 50 jobs (10 running, 40 waiting) reloads the toolbar's transfers list and the
// inspector's transfer details, both shown in a window on the offscreen platform. Run by
// bench/transfer-views.sh; the goal is under 2 ms for both views together.

#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "TransferDetailsViewController.h"
#include "TransferHistory.h"
#include "TransferQueue.h"
#include "TransfersViewController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Pallesk;

namespace {

constexpr int jobCount = 50;
constexpr int runningCount = 10;

// A queue whose running jobs never finish by themselves, with both views in one window. The
// members are ordered for destruction: the folder comes first and so is removed last, after the
// objects that keep files in it.
struct Scene {
    QTemporaryDir folder;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<TransferHistory> history;
    std::unique_ptr<TransferQueue> queue;
    // Each job's work holds its own reference to the flag, so a worker thread can still read it
    // while the scene is being taken down.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    QWidget window;
    TransfersViewController* list = nullptr;
    TransferDetailsViewController* details = nullptr;

    Scene()
    {
        defaults = std::make_unique<Defaults>(QStringLiteral("transfer-views-bench"), folder.path());
        history = std::make_unique<TransferHistory>(folder.filePath(QStringLiteral("history.json")));
        TransferQueue::Services services;
        // Plain pointers: the scene keeps ownership, so both objects must outlive the queue.
        services.defaults = defaults.get();
        services.history = history.get();
        queue = std::make_unique<TransferQueue>(std::move(services));
        // Set before the first job is added, so the limit of 8 already holds when the queue fills.
        defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 8);
        const auto provider = LocalFileSystemProvider::create();
        for (int index = 0; index < jobCount; ++index) {
            CustomTransfer custom{QStringLiteral("Copying"),
                                  QStringLiteral("Copied"),
                                  QStringLiteral("“file %1.bin”").arg(index),
                                  QStringLiteral("Downloads"),
                                  QStringLiteral("doc.on.doc"),
                                  folder.path(),
                                  provider,
                                  [release = release](const CustomTransfer::ProgressReporter&) {
                                      // Moves no bytes: the work looks at the flag every 5 ms and
                                      // returns once it is set, which keeps the job running for as
                                      // long as the scene is measured.
                                      while (!*release)
                                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                  }};
            auto job = std::make_shared<TransferJob>(std::move(custom));
            job->progress.totalItems = 1;
            // Must not be zero, as tick() takes the completed bytes modulo this total.
            job->progress.totalBytes = 1'000'000'000;
            queue->add(job);
        }
        // Two more beyond the limit, as Start Now does.
        for (int index = 8; index < runningCount; ++index)
            queue->startNow(queue->jobs()[index]);
        // A history of 120 samples for each running job. tick() drops one and appends one, so it
        // needs a list that is not empty and keeps its length at 120.
        for (int index = 0; index < runningCount; ++index)
            queue->jobs()[index]->speedSamplesInBytesPerSecond = QList<double>(120, 5'000'000);

        auto* layout = new QHBoxLayout(&window);
        list = new TransfersViewController(*queue);
        details = new TransferDetailsViewController(*queue);
        details->setFixedWidth(300);
        layout->addWidget(list);
        layout->addWidget(details);
        window.resize(700, 800);
        window.show();
        // Handles the events of showing the window now, so they don't fall into the first timed
        // iteration.
        QCoreApplication::processEvents();
    }

    // The order matters: free the workers, cancel the jobs, wait until none is active, then remove
    // the views, the queue and finally the pending history writes.
    ~Scene()
    {
        *release = true;
        for (const auto& job : queue->jobs())
            queue->cancel(job);
        // Keeps this thread's events running while it waits, for at most 5 ms a round, instead of
        // blocking it.
        while (std::any_of(queue->jobs().begin(), queue->jobs().end(),
                           [](const TransferJobPtr& job) { return job->state.isActive(); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Both views refer to the queue and must go before it. Deleting a child widget also takes
        // it out of its parent, so the window doesn't delete it a second time.
        delete list;
        delete details;
        queue.reset();
        // Waits while the temporary folder still exists, since the history file lies in it.
        history->waitForPendingWrites();
    }
};

// A progress tick of every running job, as the queue applies one.
void tick(Scene& scene, qint64 step)
{
    for (int index = 0; index < runningCount; ++index) {
        auto& job = *scene.queue->jobs()[index];
        // Grows by 1,000,000 a step and starts again at the total: step 999 gives 999,000,000,
        // step 1000 gives 0 and step 1001 gives 1,000,000.
        job.progress.completedBytes = step * 1'000'000 % job.progress.totalBytes;
        job.speedSamplesInBytesPerSecond.removeFirst();
        // Cycles through 0 to 6,000,000, so two successive ticks never append the same speed.
        job.speedSamplesInBytesPerSecond.append(double(step % 7) * 1'000'000);
    }
}

void transferViewsReload(benchmark::State& state)
{
    // Built outside the loop, so filling the queue and showing the window are not timed. The small
    // cost of tick() is.
    Scene scene;
    qint64 step = 0;
    for (auto _ : state) {
        // The tick, then the change notification that both views follow.
        tick(scene, ++step);
        scene.queue->reschedule();
    }
    // Read after the loop, these show in the report how many jobs, rows and cards the time stands
    // for.
    state.counters["jobs"] = double(scene.queue->jobs().size());
    state.counters["rows"] = double(scene.list->rows().size());
    state.counters["cards"] = double(scene.details->cards().size());
}

// Each view on its own, to see where the time goes.
void transferListReload(benchmark::State& state)
{
    // The scene still shows both views, but the loop calls the list directly and not through the
    // queue's notification.
    Scene scene;
    qint64 step = 0;
    for (auto _ : state) {
        tick(scene, ++step);
        scene.list->reloadRows();
    }
}

void transferDetailsReload(benchmark::State& state)
{
    Scene scene;
    qint64 step = 0;
    for (auto _ : state) {
        tick(scene, ++step);
        scene.details->reloadCards();
    }
}

} // namespace

BENCHMARK(transferViewsReload)->Unit(benchmark::kMillisecond);
BENCHMARK(transferListReload)->Unit(benchmark::kMillisecond);
BENCHMARK(transferDetailsReload)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept. Like the test mode below, this is settled before
    // QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The scenes create widgets, which need an application object, so it has to exist before the
    // benchmarks run.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
