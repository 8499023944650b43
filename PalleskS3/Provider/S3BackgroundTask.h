#pragma once

#include "CancellationToken.h"
#include "Error.h"
#include "Jobs.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

// One request of a reader or writer running on a thread of its own, so that several are in flight while the
// caller goes on. The work sees its own cancellation token; destroying or cancelling the task cancels it.
template <class T> class S3BackgroundTask {
public:
    explicit S3BackgroundTask(std::function<T()> work) : m_state(std::make_shared<State>())
    {
        Jobs::startThread(m_state->token, [state = m_state, work = std::move(work)] {
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(work());
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(state->mutex);
            state->result = std::move(result);
            state->error = error;
            state->done = true;
            state->changed.notify_all();
        });
    }
    ~S3BackgroundTask() { m_state->token.cancel(); }
    S3BackgroundTask(const S3BackgroundTask&) = delete;
    S3BackgroundTask& operator=(const S3BackgroundTask&) = delete;

    // The work's result or its failure; CancellationError when the waiting job is cancelled meanwhile.
    T wait()
    {
        const auto waiting = CurrentCancellation::token();
        auto wake = waiting.onCancel([state = m_state] {
            std::lock_guard lock(state->mutex);
            state->changed.notify_all();
        });
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->done || waiting.isCancelled(); });
        if (!m_state->done)
            throw CancellationError();
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return std::move(*m_state->result);
    }

    void cancel() { m_state->token.cancel(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::optional<T> result;
        std::exception_ptr error;
        CancellationToken token;
    };
    std::shared_ptr<State> m_state;
};

} // namespace Pallesk
