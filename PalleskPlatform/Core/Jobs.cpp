/*
 * Runs work on the shared pool, a caller's pool or a detached thread, and posts calls to the
 * thread of a given object. Each starter opens a cancellation scope around the work on the thread
 * that executes it.
 */
#include "Jobs.h"

#include "ThreadHandOff.h"

#include <QCoreApplication>
#include <QRunnable>

#include <algorithm>
#include <thread>

namespace Pallesk::Jobs {

QThreadPool& pool()
{
    // Built once, on the first call, as a child of the application object, whose destruction
    // deletes the pool and so waits for its running jobs.
    static QThreadPool* shared = [] {
        auto* threadPool = new QThreadPool(QCoreApplication::instance());
        // Listings and lookups block on disks and servers more than they use the processor.
        threadPool->setMaxThreadCount(std::max(8, 2 * QThread::idealThreadCount()));
        return threadPool;
    }();
    return *shared;
}

QObject* Detail::threadAnchor()
{
    thread_local QObject anchor;
    return &anchor;
}

void deliver(QObject* receiver, std::function<void()> fn)
{
    if (!receiver)
        return;
    QMetaObject::invokeMethod(
        receiver, [call = ThreadHandOff(std::move(fn))]() mutable { call(); }, Qt::QueuedConnection);
}

void startThread(CancellationToken token, std::function<void()> fn)
{
    // Nothing can join a detached thread, so fn must own all it uses and let no exception out,
    // which would end the process.
    std::thread([token = std::move(token), fn = std::move(fn)]() mutable {
        CurrentCancellation::Scope scope(token);
        fn();
    }).detach();
}

void startOnPool(CancellationToken token, std::function<void()> fn)
{
    startOnPool(pool(), std::move(token), std::move(fn));
}

void startOnPool(QThreadPool& pool, CancellationToken token, std::function<void()> fn)
{
    auto job = [token = std::move(token), fn = std::move(fn)]() mutable {
        CurrentCancellation::Scope scope(token);
        fn();
    };
    pool.start([call = ThreadHandOff(std::move(job))]() mutable { call(); });
}

} // namespace Pallesk::Jobs
