#pragma once

#include "CancellationToken.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Pallesk {

// The pause flag of one queue job, shared by the queue (which closes and opens it) and the job's engine
// (which waits at it between units of work). A flag, not a counter: two pauses are undone by one resume.
// Every member may be called from any thread.
class TransferPauseGate {
public:
    TransferPauseGate() = default;
    TransferPauseGate(const TransferPauseGate&) = delete;
    TransferPauseGate& operator=(const TransferPauseGate&) = delete;

    [[nodiscard]] bool isPaused() const;
    // Closes the gate; running work stops at its next wait.
    void pause();
    // Opens the gate, waking every blocked thread and the parked waiters in the order they arrived.
    void resume();

    // Returns at once when the gate is open; otherwise parks the calling job until resume(). A job
    // cancelled while parked continues too, so that it meets its cancellation at the next check.
    void waitWhilePaused() const;
    // For threads outside the job (a provider's progress callback): blocks while the gate is closed, or
    // until token is cancelled.
    void blockWhilePaused(const CancellationToken& token) const;

    // Parked waiters right now (for tests and diagnostics).
    [[nodiscard]] int waitingCount() const;

private:
    struct Waiter {
        std::condition_variable wake;
        bool released = false;
    };
    // Shared with cancel callbacks, which may run after the wait that registered them has ended.
    struct Shared {
        std::mutex mutex;
        std::condition_variable condition;
        bool isPausedNow = false;
        std::deque<std::shared_ptr<Waiter>> waitingContinuations;
    };

    [[nodiscard]] CancellationRegistration wakeOnCancel(const CancellationToken& token,
                                                        const std::shared_ptr<Waiter>& waiter) const;

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace Pallesk
