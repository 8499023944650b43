#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace Pallesk {

// The hand-over of batches between two threads of one pipeline: the producer waits while it is a few
// batches ahead, ends with a failure or none, and learns when the consumer stopped; the consumer gets the
// batches in order, then the end or the producer's failure.
template <class T> class ArchiveBatchQueue {
public:
    static constexpr std::size_t batchSize = 2048;
    static constexpr std::size_t batchesAhead = 4;

    // False once the consumer stopped.
    bool push(std::vector<T> batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_batches.size() < batchesAhead; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    void finish(std::exception_ptr error)
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
        m_changed.notify_all();
    }
    // The consumer leaves: the producer's next push answers false, and a waiting pop answers the end.
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    // The next batch; none at the end (or once stopped); the producer's failure is thrown.
    std::optional<std::vector<T>> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finished || m_stopped || !m_batches.empty(); });
        if (!m_batches.empty()) {
            auto batch = std::move(m_batches.front());
            m_batches.pop_front();
            m_changed.notify_all();
            return batch;
        }
        if (m_error)
            std::rethrow_exception(m_error);
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<T>> m_batches;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

} // namespace Pallesk
