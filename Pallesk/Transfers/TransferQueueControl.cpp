// The user's controls of the transfer queue: pause, resume, start now, cancel, schedules, order, clearing.
#include "TransferQueue.h"

#include "Error.h"

#include <algorithm>

namespace Pallesk {

using Kind = TransferJob::State::Kind;

// A paused job gives up its place, so the pass may start a waiting job at once. The job's thread
// stays alive and is held by the gate.
void TransferQueue::pause(const TransferJobPtr& job)
{
    if (job->state.kind() != Kind::running || !job->canPause)
        return;
    job->state = Kind::paused;
    job->pauseGate->pause();
    reschedule();
}

// Does not test the limit: with a limit of 3, a job resumed after another took its place makes
// four running.
void TransferQueue::resume(const TransferJobPtr& job)
{
    if (job->state.kind() != Kind::paused)
        return;
    job->state = Kind::running;
    job->scheduledStartAt.reset();
    job->scheduledStartDeadline.reset();
    job->lastSample.reset();
    job->pauseGate->resume();
    reschedule();
}

void TransferQueue::togglePause(const TransferJobPtr& job)
{
    if (job->state.kind() == Kind::paused)
        resume(job);
    else
        pause(job);
}

void TransferQueue::startNow(const TransferJobPtr& job)
{
    switch (job->state.kind()) {
    case Kind::paused:
        resume(job);
        return;
    case Kind::waiting:
        job->scheduledStartAt.reset();
        job->scheduledStartDeadline.reset();
        // Called directly, so the job starts even when all places are taken. The pass after it
        // re-arms the timers and posts the change.
        start(job);
        reschedule();
        return;
    default:
        return;
    }
}

void TransferQueue::cancel(const TransferJobPtr& job)
{
    switch (job->state.kind()) {
    case Kind::waiting: {
        job->state = Kind::cancelled;
        job->scheduledStartAt.reset();
        job->scheduledStartDeadline.reset();
        job->endedAt = m_services.clock->currentDate();
        // A job that never started leaves no trace in the history.
        job->work.reset();
        if (auto onFinish = std::move(job->onFinish)) {
            job->onFinish = {};
            onFinish(std::make_exception_ptr(CancellationError()));
        }
        reschedule();
        return;
    }
    case Kind::running:
    case Kind::paused:
        // Set before the thread is told, so that finish() takes whatever error follows as the
        // cancel. The job ends only when its thread does.
        job->state = Kind::cancelling;
        closeMailbox(*job);
        job->scheduledStartAt.reset();
        job->scheduledStartDeadline.reset();
        if (job->task)
            job->task->cancel();
        // Without this a paused thread would stay at the gate and never see the cancel; opening it
        // before the cancel could let it go on working.
        job->pauseGate->resume();
        withdrawQuestion(job.get());
        reschedule();
        return;
    default:
        return;
    }
}

void TransferQueue::schedule(const TransferJobPtr& job, const QDateTime& date)
{
    if (!job->canPause || !job->state.isOneOf({Kind::running, Kind::waiting, Kind::paused}))
        return;
    if (job->state.kind() == Kind::running) {
        job->state = Kind::paused;
        job->pauseGate->pause();
    }
    const auto& clock = *m_services.clock;
    // Turns the date into a distance on the monotonic clock: 90 s ahead becomes now + 90000 ms. A
    // past date gives 0, so the pass below finds the job due.
    const auto ahead = std::max<qint64>(0, clock.currentDate().msecsTo(date));
    job->scheduledStartAt = date;
    job->scheduledStartDeadline = clock.now() + std::chrono::milliseconds(ahead);
    reschedule();
}

void TransferQueue::removeSchedule(const TransferJobPtr& job)
{
    // A waiting job becomes due by this, but a paused one stays paused, since only a job with a
    // schedule resumes by itself.
    if (!job->scheduledStartAt)
        return;
    job->scheduledStartAt.reset();
    job->scheduledStartDeadline.reset();
    reschedule();
}

bool TransferQueue::canMove(const TransferJobPtr& job, int offset) const
{
    if (job->state.kind() != Kind::waiting)
        return false;
    const auto index = m_jobs.indexOf(job);
    // With four jobs, the one at index 3 cannot move by 1, as 4 is not below the size.
    return index >= 0 && index + offset >= 0 && index + offset < m_jobs.size();
}

void TransferQueue::move(const TransferJobPtr& job, int offset)
{
    if (!canMove(job, offset))
        return;
    const auto index = m_jobs.indexOf(job);
    // Exchanges two jobs; with an offset of 2 the one between them keeps its place.
    m_jobs.swapItemsAt(index, index + offset);
    reschedule();
}

void TransferQueue::clearFinished()
{
    // A job that is still being cancelled is not final and stays until its thread has ended.
    m_jobs.removeIf([](const TransferJobPtr& job) { return job->state.isFinal(); });
    postChange();
}

QList<TransferJobPtr> TransferQueue::activeJobs(const QString& providerID) const
{
    QList<TransferJobPtr> found;
    for (const auto& job : m_jobs) {
        const auto* request = job->transferRequest();
        if (!request || !job->state.isActive())
            continue;
        if (request->sourceProvider->id() == providerID || request->destinationProvider->id() == providerID)
            found.append(job);
    }
    return found;
}

} // namespace Pallesk
