/*
 * Runs a growing set of tasks on the calling thread and on helpers started on demand. run performs
 * the first task and then enters work, the loop that the helpers run too; tasks add more through
 * offer. m_mutex guards the queue, the counters and the failure, and m_changed announces changes
 * to them. An exception from a task goes to fail, which empties the queue and cancels the shared
 * token.
 */
#include "ParallelTasks.h"

#include "Error.h"

#include <algorithm>
#include <system_error>

namespace Pallesk {

namespace {
constexpr size_t maximumDiskThreads = 8;
constexpr size_t queuedPerThread = 2;
} // namespace

// Four threads give a queue limit of 8; a single thread gives 0, so offer refuses everything.
ParallelTasks::ParallelTasks(size_t threads)
    : m_threads(std::max<size_t>(threads, 1)), m_queueLimit(m_threads > 1 ? m_threads * queuedPerThread : 0),
      m_token(CurrentCancellation::token().makeChild())
{}

ParallelTasks::~ParallelTasks()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    m_changed.notify_all();
}

size_t ParallelTasks::threadsForDiskWork()
{
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, maximumDiskThreads);
}

void ParallelTasks::run(const Task& first)
{
    {
        std::lock_guard lock(m_mutex);
        // Counts the first task before it starts, since a helper that saw an empty queue and
        // nothing running would leave.
        m_running = 1;
    }
    {
        CurrentCancellation::Scope scope(m_token);
        perform(first);
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_changed.notify_all();
        work();
    }
    // Joins the helpers, after which m_failure can be read without the lock.
    m_helpers.clear();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

bool ParallelTasks::offer(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() >= m_queueLimit || m_failure || m_token.isCancelled())
            return false;
        m_queue.push_back(std::move(task));
        startHelperIfUseful();
    }
    m_changed.notify_one();
    return true;
}

void ParallelTasks::startHelperIfUseful()
{
    // The caller counts as one thread, hence the + 1.
    if (m_waiting > 0 || m_helpers.size() + 1 >= m_threads)
        return;
    try {
        m_helpers.emplace_back([this] {
            CurrentCancellation::Scope scope(m_token);
            work();
        });
    } catch (const std::system_error&) {
        // No further thread: those running, and the caller, take the task.
    }
}

void ParallelTasks::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            // An empty queue alone is not the end, as a running task may still offer more.
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_running == 0; });
            --m_waiting;
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
        }
        perform(task);
        bool ended = false;
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            ended = m_running == 0 && m_queue.empty();
        }
        if (ended)
            m_changed.notify_all();
    }
}

void ParallelTasks::perform(const Task& task)
{
    if (m_token.isCancelled())
        return fail(std::make_exception_ptr(CancellationError()));
    try {
        task();
    } catch (...) {
        fail(std::current_exception());
    }
}

void ParallelTasks::fail(std::exception_ptr failure)
{
    // Filled under the lock but destroyed after it, so the destructors of what the tasks captured
    // do not run with m_mutex held.
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
        dropped.swap(m_queue);
    }
    m_token.cancel();
    m_changed.notify_all();
}

} // namespace Pallesk
