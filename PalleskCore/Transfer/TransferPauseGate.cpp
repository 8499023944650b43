/*
 * Holds work back while a job is paused, in two ways over one mutex. waitWhilePaused() parks a
 * Waiter of its own in a queue that resume() empties in order, while blockWhilePaused() sleeps on
 * the shared condition and rereads the flag. Cancelling the token wakes either kind through
 * wakeOnCancel().
 */
#include "TransferPauseGate.h"

#include <algorithm>

namespace Pallesk {

bool TransferPauseGate::isPaused() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->isPausedNow;
}

void TransferPauseGate::pause()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->isPausedNow = true;
}

void TransferPauseGate::resume()
{
    std::deque<std::shared_ptr<Waiter>> waiters;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->isPausedNow = false;
        m_shared->condition.notify_all();
        waiters.swap(m_shared->waitingContinuations);
    }
    for (const auto& waiter : waiters) {
        std::lock_guard lock(m_shared->mutex);
        // The parked job waits for this flag, not for the gate's state, so a pause() that follows
        // at once does not hold it back.
        waiter->released = true;
        waiter->wake.notify_one();
    }
}

CancellationRegistration TransferPauseGate::wakeOnCancel(const CancellationToken& token,
                                                         const std::shared_ptr<Waiter>& waiter) const
{
    // Registered before taking the gate's lock: a token that is already cancelled runs this at once.
    return token.onCancel([shared = m_shared, waiter] {
        // With the mutex held, a thread that has tested its predicate is already asleep, so the
        // notification cannot slip in between and be lost.
        std::lock_guard lock(shared->mutex);
        if (waiter)
            waiter->wake.notify_all();
        shared->condition.notify_all();
    });
}

void TransferPauseGate::waitWhilePaused() const
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->isPausedNow)
            return;
    }
    const auto token = CurrentCancellation::token();
    auto waiter = std::make_shared<Waiter>();
    auto registration = wakeOnCancel(token, waiter);
    // Declared after the registration, so the mutex is released before the registration is
    // destroyed.
    std::unique_lock lock(m_shared->mutex);
    // The gate may have opened, or the token been cancelled, while no lock was held.
    if (!m_shared->isPausedNow || token.isCancelled())
        return;
    auto& waiting = m_shared->waitingContinuations;
    waiting.push_back(waiter);
    waiter->wake.wait(lock, [&] { return waiter->released || token.isCancelled(); });
    // Cancelled while parked: it leaves the queue itself, unless resume() has already taken the
    // queue, when nothing is found to erase.
    if (!waiter->released)
        waiting.erase(std::remove(waiting.begin(), waiting.end(), waiter), waiting.end());
}

void TransferPauseGate::blockWhilePaused(const CancellationToken& token) const
{
    auto registration = wakeOnCancel(token, nullptr);
    std::unique_lock lock(m_shared->mutex);
    m_shared->condition.wait(lock, [&] { return !m_shared->isPausedNow || token.isCancelled(); });
}

int TransferPauseGate::waitingCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return int(m_shared->waitingContinuations.size());
}

} // namespace Pallesk
