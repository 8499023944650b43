#pragma once

#include "CancellationToken.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Pallesk {

// Work that splits into tasks as it goes (a walk that finds subfolders), run by the calling thread and up to
// a few helper threads started as tasks are offered. The queue is short: a task offered while it is full is
// refused, and the offering task does that work itself, so that what queued tasks hold (open folders) stays
// bounded. Every task runs with a current cancellation token that is cancelled with the caller's and as soon
// as any task fails; the first failure ends the run and the tasks still queued are dropped.
class ParallelTasks {
public:
    using Task = std::function<void()>;

    // threads counts the caller: 1 runs everything on the calling thread. The tasks' token is a child of the
    // calling thread's current token.
    explicit ParallelTasks(size_t threads);
    ParallelTasks(const ParallelTasks&) = delete;
    ParallelTasks& operator=(const ParallelTasks&) = delete;
    ~ParallelTasks();

    // The number of threads for disk work of the local file systems: the cores, at most eight.
    [[nodiscard]] static size_t threadsForDiskWork();

    // Runs first on the calling thread, then works through the queue with the helpers until no task is queued
    // or running; once every helper has ended, rethrows the first failure. Called once.
    void run(const Task& first);
    // Queues the task for the next free thread; false when the queue is full, when the run has a single
    // thread, or once the run is ending with a failure.
    [[nodiscard]] bool offer(Task task);
    // The token the tasks run under.
    [[nodiscard]] const CancellationToken& token() const { return m_token; }

private:
    void work();
    void perform(const Task& task);
    void fail(std::exception_ptr failure);
    // Under the lock: starts a helper when no thread waits for work and fewer than allowed run.
    void startHelperIfUseful();

    const size_t m_threads;
    const size_t m_queueLimit;
    CancellationToken m_token;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    // Tasks being performed, and threads waiting for one.
    size_t m_running = 0;
    size_t m_waiting = 0;
    std::exception_ptr m_failure;
    // Last, so that they are joined before anything they use goes.
    std::vector<std::jthread> m_helpers;
};

} // namespace Pallesk
