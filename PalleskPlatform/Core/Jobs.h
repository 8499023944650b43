#pragma once

#include "CancellationToken.h"
#include "JobResult.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <type_traits>

namespace Pallesk {

// A running job's handle: cancel it, or ask whether it was cancelled. Copies share the job.
class JobHandle {
public:
    JobHandle() = default;
    explicit JobHandle(CancellationToken token) : m_token(std::move(token)) {}

    void cancel() const { m_token.cancel(); }
    [[nodiscard]] bool isCancelled() const { return m_token.isCancelled(); }
    [[nodiscard]] const CancellationToken& token() const { return m_token; }

private:
    CancellationToken m_token;
};

// Blocking work never runs on the main thread: it runs here, on the shared pool (short work) or on a thread
// of its own (long jobs), under a cancellation token that the work reaches through CurrentCancellation.
// Results come back with a queued call on the receiver's thread and are dropped once the receiver is gone.
namespace Jobs {

// The shared pool for short blocking work (listings, lookups, details).
QThreadPool& pool();

// Queues fn on receiver's thread; dropped when receiver is destroyed before it runs. Every call that one
// thread queues for another goes through here (or through the pools below), which tells ThreadSanitizer of
// the hand-over that Qt's own queues make out of its sight.
void deliver(QObject* receiver, std::function<void()> fn);

// Runs fn on a new thread of its own under token (for transfers, walks and other long jobs).
void startThread(CancellationToken token, std::function<void()> fn);

// Runs fn on the pool under token.
void startOnPool(CancellationToken token, std::function<void()> fn);

// As startOnPool(), on a pool of the caller's own (work kept to a few threads, or that must not wait behind
// the shared pool's).
void startOnPool(QThreadPool& pool, CancellationToken token, std::function<void()> fn);

template <class Work> using WorkResult = std::invoke_result_t<Work>;

template <class Work> JobResult<WorkResult<Work>> runCapturing(Work& work)
{
    using T = WorkResult<Work>;
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return JobResult<T>::success({});
        } else {
            return JobResult<T>::success(work());
        }
    } catch (...) {
        return JobResult<T>::failure(std::current_exception());
    }
}

namespace Detail {
// An object of the calling thread that lives as long as the thread does. Results are posted to it rather than
// to their receiver, which its own thread may destroy while the result is on its way; the receiver is then
// checked on its own thread, where that check is safe.
QObject* threadAnchor();

template <class Work, class Done> std::function<void()> wrap(QObject* receiver, Work work, Done done)
{
    QPointer<QObject> guard(receiver);
    QObject* anchor = receiver && receiver->thread() == QThread::currentThread() ? threadAnchor() : receiver;
    return [guard, anchor, work = std::move(work), done = std::move(done)]() mutable {
        auto result = runCapturing(work);
        deliver(anchor, [guard, result = std::move(result), done = std::move(done)]() mutable {
            if (guard)
                done(result);
        });
    };
}
} // namespace Detail

// Runs work on the shared pool; done(JobResult&) runs later on receiver's thread, unless receiver is gone.
template <class Work, class Done> JobHandle run(QObject* receiver, Work work, Done done)
{
    CancellationToken token;
    startOnPool(token, Detail::wrap(receiver, std::move(work), std::move(done)));
    return JobHandle(token);
}

// As run(), on a thread of its own.
template <class Work, class Done> JobHandle runOnThread(QObject* receiver, Work work, Done done)
{
    CancellationToken token;
    startThread(token, Detail::wrap(receiver, std::move(work), std::move(done)));
    return JobHandle(token);
}

} // namespace Jobs

} // namespace Pallesk
