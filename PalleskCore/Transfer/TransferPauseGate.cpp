#include "TransferPauseGate.h"

#include <algorithm>

namespace Pallesk {

bool TransferPauseGate::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_isPausedNow;
}

void TransferPauseGate::pause()
{
    std::lock_guard lock(m_mutex);
    m_isPausedNow = true;
}

void TransferPauseGate::resume()
{
    std::deque<std::shared_ptr<Waiter>> waiters;
    {
        std::lock_guard lock(m_mutex);
        m_isPausedNow = false;
        m_condition.notify_all();
        waiters.swap(m_waitingContinuations);
    }
    for (const auto& waiter : waiters) {
        std::lock_guard lock(m_mutex);
        waiter->released = true;
        waiter->wake.notify_one();
    }
}

CancellationRegistration TransferPauseGate::wakeOnCancel(const CancellationToken& token,
                                                         const std::shared_ptr<Waiter>& waiter) const
{
    // Registered before taking the gate's lock: a token that is already cancelled runs this at once.
    return token.onCancel([this, waiter] {
        std::lock_guard lock(m_mutex);
        if (waiter)
            waiter->wake.notify_all();
        m_condition.notify_all();
    });
}

void TransferPauseGate::waitWhilePaused() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_isPausedNow)
            return;
    }
    const auto token = CurrentCancellation::token();
    auto waiter = std::make_shared<Waiter>();
    auto registration = wakeOnCancel(token, waiter);
    std::unique_lock lock(m_mutex);
    if (!m_isPausedNow || token.isCancelled())
        return;
    m_waitingContinuations.push_back(waiter);
    waiter->wake.wait(lock, [&] { return waiter->released || token.isCancelled(); });
    if (!waiter->released) {
        auto& list = m_waitingContinuations;
        list.erase(std::remove(list.begin(), list.end(), waiter), list.end());
    }
}

void TransferPauseGate::blockWhilePaused(const CancellationToken& token) const
{
    auto registration = wakeOnCancel(token, nullptr);
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [&] { return !m_isPausedNow || token.isCancelled(); });
}

int TransferPauseGate::waitingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waitingContinuations.size());
}

} // namespace Pallesk
