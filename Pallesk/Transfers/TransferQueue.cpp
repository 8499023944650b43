/*
 * Takes jobs from waiting to a final state. A refresh pass starts waiting jobs, each on a thread
 * of its own, whose progress reports and name-clash questions travel back to the main thread
 * through Jobs::deliver(); finish() then turns the thread's Ending into the final state and its
 * follow-up work. Job states, the job list, the mailboxes and the open questions are changed on
 * the main thread, while the mailbox and the answer slot carry mutexes because a job's thread uses
 * them too. A change to a state or schedule must be followed by reschedule(), or free places, the
 * schedule waiter and the speed timer no longer match the jobs.
 */
#include "TransferQueue.h"

#include "CancellationToken.h"
#include "DialogTransferAlertPresenter.h"
#include "Error.h"
#include "FileSystemChange.h"
#include "LocalPath.h"
#include "NotificationCenter.h"
#include "ProviderPath.h"
#include "TransferEngine.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace Pallesk {

namespace {

const QString limitKey = QStringLiteral("MaximumConcurrentTransfers");
// Added to each wake-up time, so that the pass comes clearly after the deadline and isDue() holds
// by then: a deadline 2 s ahead wakes the waiter after 2.5 s.
constexpr auto scheduleSlack = std::chrono::milliseconds(500);

// Where a job's thread waits for the main thread's answer to a name clash. Cancelling the job ends the wait.
class ConflictAnswerSlot : public std::enable_shared_from_this<ConflictAnswerSlot> {
public:
    void set(ConflictResolution resolution)
    {
        std::lock_guard lock(m_mutex);
        m_answer = resolution;
        m_changed.notify_all();
    }

    // Blocks the job's thread until there is an answer or a cancel. When both have come, the
    // answer wins, because m_answer is what is tested after the wait.
    ConflictResolution wait(const CancellationToken& token)
    {
        // The callback keeps the slot alive: it may run after this wait has ended.
        auto registration = token.onCancel([self = shared_from_this()] {
            // Taking the mutex before notifying closes the gap between the waiter's test of
            // isCancelled() and its sleep; a notification falling into that gap would be lost and
            // the thread would sleep on.
            std::lock_guard lock(self->m_mutex);
            self->m_changed.notify_all();
        });
        // Locked only after the registration, since the callback takes the same mutex and would
        // block if it ran during onCancel(). On leaving, the lock is released before the
        // registration ends, as locals are destroyed in reverse order.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_answer.has_value() || token.isCancelled(); });
        if (!m_answer)
            throw CancellationError();
        return *m_answer;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<ConflictResolution> m_answer;
};

} // namespace

using Kind = TransferJob::State::Kind;

class TransferQueue::ProgressMailbox {
public:
    // Keeps the report in place of any older one; true when no delivery was on its way, so that the caller
    // sends one for it. A closed box keeps nothing.
    bool put(const TransferProgress& progress)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        // With reports of 10, 20 and 30 files before the main thread gets to run, the first put()
        // returns true and the other two false; the one delivery then takes 30.
        const bool wasTaken = !m_undelivered;
        m_newest = progress;
        m_undelivered = true;
        return wasTaken;
    }

    // The newest report when no delivery has taken it yet.
    std::optional<TransferProgress> take()
    {
        std::lock_guard lock(m_mutex);
        // Clears the mark but leaves the report in m_newest, so that newest() still finds it when
        // the job ends.
        if (!std::exchange(m_undelivered, false))
            return std::nullopt;
        return m_newest;
    }

    // The newest report of all that came before the box was closed, taken or not.
    std::optional<TransferProgress> newest()
    {
        std::lock_guard lock(m_mutex);
        return m_newest;
    }

    // Reports that come later are dropped (those of a cancelled job).
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

private:
    std::mutex m_mutex;
    std::optional<TransferProgress> m_newest;
    bool m_undelivered = false;
    bool m_closed = false;
};

// Built at the first call with the application object as parent, so the application must exist by
// then.
TransferQueue& TransferQueue::shared()
{
    static TransferQueue* queue = [] {
        Services services;
        services.defaults = &Defaults::standard();
        services.history = &TransferHistory::shared();
        services.alerts = std::make_shared<DialogTransferAlertPresenter>();
        return new TransferQueue(std::move(services), QCoreApplication::instance());
    }();
    return *queue;
}

// A null clock is replaced here because the rest of the queue uses the clock without a test. The
// other services may stay empty and are tested where they are used.
TransferQueue::TransferQueue(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = MonotonicClock::system();
}

TransferQueue::~TransferQueue()
{
    if (m_scheduleTask)
        m_scheduleTask->cancel();
    for (const auto& job : m_jobs) {
        if (job->task && job->state.isActive())
            job->task->cancel();
        // Opened after the cancel, so that a thread held at the gate wakes up with its token
        // already cancelled.
        job->pauseGate->resume();
    }
    // The hash is emptied before the withdrawals run: should one of them call its answer handler,
    // that handler removes an entry from m_openQuestions, which must not be the container being
    // walked.
    const auto questions = m_openQuestions;
    m_openQuestions.clear();
    for (const auto& withdraw : questions)
        withdraw();
}

int TransferQueue::maximumConcurrentTransfers(const Defaults& defaults)
{
    const auto stored = defaults.integer(limitKey);
    if (!stored)
        return defaultConcurrentTransfers;
    // Clamped as a 64-bit number before the conversion to int, so a huge stored value gives 8 and
    // does not wrap.
    return int(std::clamp<qint64>(*stored, 1, 8));
}

void TransferQueue::add(const TransferJobPtr& job)
{
    m_jobs.append(job);
    NotificationCenter::shared().post(Notifications::transferQueueDidAddJob, this);
    reschedule();
}

// The order matters. Due paused jobs resume first and then count as running, so they take places
// before waiting jobs are looked at. The waiter and the timer come afterwards because they depend
// on the states and deadlines that the first two steps change.
void TransferQueue::reschedule()
{
    resumeDuePausedJobs();
    startWaitingJobs();
    updateScheduleTask();
    updateSpeedSamplingTimer();
    postChange();
}

void TransferQueue::postChange()
{
    NotificationCenter::shared().post(Notifications::transferQueueDidChange, this);
}

// A job without a deadline is due at once. The comparison uses the monotonic clock, so setting the
// system time does not shift a schedule.
bool TransferQueue::isDue(const TransferJob& job, MonotonicClock::Instant now) const
{
    return !job.scheduledStartDeadline || *job.scheduledStartDeadline <= now;
}

void TransferQueue::resumeDuePausedJobs()
{
    const auto now = m_services.clock->now();
    for (const auto& job : m_jobs) {
        // The test of scheduledStartAt is essential: isDue() also holds for a job without a
        // deadline, so without it each job the user paused would resume at the next pass. No limit
        // is tested here, so a due job resumes even when all places are taken.
        if (job->state.kind() != Kind::paused || !job->scheduledStartAt || !isDue(*job, now))
            continue;
        job->state = Kind::running;
        job->scheduledStartAt.reset();
        job->scheduledStartDeadline.reset();
        job->lastSample.reset();
        job->pauseGate->resume();
    }
}

void TransferQueue::startWaitingJobs()
{
    const auto now = m_services.clock->now();
    // A job being cancelled keeps its place until its thread has ended, while a paused one gives
    // its place up. With a limit of 3 and one running, one cancelling and two paused jobs, one
    // waiting job can start.
    auto occupied = std::count_if(m_jobs.begin(), m_jobs.end(), [](const TransferJobPtr& job) {
        return job->state.isOneOf({Kind::running, Kind::cancelling});
    });
    // Walks a copy, so that a change to m_jobs made from within start() cannot upset the loop.
    const auto jobs = m_jobs;
    for (const auto& job : jobs) {
        if (job->state.kind() != Kind::waiting)
            continue;
        const int limit = m_services.defaults ? maximumConcurrentTransfers(*m_services.defaults)
                                              : defaultConcurrentTransfers;
        if (occupied >= limit)
            continue;
        // A job whose time has not come is passed over and does not hold up the jobs behind it.
        if (!isDue(*job, now))
            continue;
        job->scheduledStartAt.reset();
        job->scheduledStartDeadline.reset();
        start(job);
        ++occupied;
    }
}

// Tests the state itself but not the limit, because startNow() comes here directly. The quit flag
// stops passes that run during endAllForQuit() from starting anything.
void TransferQueue::start(const TransferJobPtr& job)
{
    if (job->state.kind() != Kind::waiting || !job->work || m_endingForQuit)
        return;
    job->state = Kind::running;
    job->startedAt = m_services.clock->currentDate();
    auto mailbox = std::make_shared<ProgressMailbox>();
    // Registered before the thread exists, so that finish() and closeMailbox() find the box
    // however soon the job ends or is cancelled.
    m_mailboxes.insert(job.get(), mailbox);
    if (const auto* request = job->transferRequest())
        runTransfer(*request, job, mailbox);
    else if (const auto* custom = job->customTransfer())
        runCustom(*custom, job, mailbox);
}

void TransferQueue::runTransfer(const TransferRequest& request, const TransferJobPtr& job,
                                std::shared_ptr<ProgressMailbox> mailbox)
{
    auto limiters = m_services.speedLimiters ? m_services.speedLimiters(request)
                                             : QList<std::shared_ptr<BandwidthLimiter>>();
    const std::weak_ptr<TransferJob> weakJob = job;
    const QPointer<TransferQueue> self(this);
    // The thread gets copies of the request, gate, limiters and clock and only a weak reference to
    // the job, so it neither keeps the job alive nor reads fields that the main thread changes.
    auto work = [self, weakJob, request, gate = job->pauseGate, limiters = std::move(limiters),
                 clock = m_services.clock, mailbox = std::move(mailbox)]() {
        const auto token = CurrentCancellation::token();
        // Runs on the job's thread, which sleeps in wait() while the question is handled on the
        // main thread. If the queue or the job has gone by then, the slot is given stop, or the
        // thread would wait for an answer that nobody gives.
        auto resolveConflict = [self, weakJob, token](const TransferConflict& conflict) {
            auto slot = std::make_shared<ConflictAnswerSlot>();
            Jobs::deliver(self.data(), [self, weakJob, conflict, slot] {
                const auto job = weakJob.lock();
                if (!self || !job) {
                    slot->set(ConflictResolution::stop);
                    return;
                }
                self->askConflictResolution(job, conflict,
                                            [slot](ConflictResolution answer) { slot->set(answer); });
            });
            return slot->wait(token);
        };
        auto reportProgress = [self, weakJob, mailbox](const TransferProgress& progress) {
            if (self)
                self->applyProgress(weakJob, mailbox, progress);
        };
        TransferEngine engine(request, resolveConflict, reportProgress, gate, limiters, clock);
        Ending ending;
        // An exception from the run is stored instead of leaving the function, so that the moves
        // and arrived files from before a failure or cancel still reach finish().
        try {
            engine.run();
        } catch (...) {
            ending.error = std::current_exception();
        }
        ending.moves = engine.completedTransfers();
        ending.arrival = {engine.arrivedFiles(), engine.progress().totalFiles};
        return ending;
    };
    job->task = Jobs::runOnThread(this, std::move(work), [this, weakJob](JobResult<Ending>& result) {
        if (const auto job = weakJob.lock()) {
            const auto& ending = result.get();
            finish(job, ending.error, ending.moves, ending.arrival);
        }
    });
}

// Follows the pattern of runTransfer() without gate, limiters or name-clash questions. A custom
// operation hands back no moves or file counts, so finish() gets empty ones.
void TransferQueue::runCustom(const CustomTransfer& custom, const TransferJobPtr& job,
                              std::shared_ptr<ProgressMailbox> mailbox)
{
    const std::weak_ptr<TransferJob> weakJob = job;
    const QPointer<TransferQueue> self(this);
    auto work = [self, weakJob, operation = custom.operation, mailbox = std::move(mailbox)]() {
        Ending ending;
        try {
            operation([self, weakJob, mailbox](const TransferProgress& progress) {
                if (self)
                    self->applyProgress(weakJob, mailbox, progress);
            });
        } catch (...) {
            ending.error = std::current_exception();
        }
        return ending;
    };
    job->task = Jobs::runOnThread(this, std::move(work), [this, weakJob](JobResult<Ending>& result) {
        if (const auto job = weakJob.lock())
            finish(job, result.get().error, {}, {});
    });
}

// Called on the job's thread; the job itself is touched only in the delivered part.
void TransferQueue::applyProgress(const std::weak_ptr<TransferJob>& job,
                                  const std::shared_ptr<ProgressMailbox>& mailbox,
                                  const TransferProgress& progress)
{
    // A delivery already on its way takes this report with it.
    if (!mailbox->put(progress))
        return;
    Jobs::deliver(this, [this, job, mailbox] {
        // Taking the report clears the mark that holds back further deliveries, so the next put()
        // sends one again.
        const auto latest = mailbox->take();
        const auto target = job.lock();
        // A paused job still accepts a report, which may have been sent just before the pause. One
        // that is being cancelled or has ended does not.
        if (!latest || !target || !target->state.isOneOf({Kind::running, Kind::paused}))
            return;
        target->progress = *latest;
        postChange();
    });
}

void TransferQueue::closeMailbox(const TransferJob& job)
{
    // The box is closed but stays in m_mailboxes, because finish() still reads the last report
    // from it.
    if (const auto mailbox = m_mailboxes.value(&job))
        mailbox->close();
}

void TransferQueue::takeNewestProgress(TransferJob& job)
{
    // Removes the box, so a second call for the same job changes nothing.
    if (const auto mailbox = m_mailboxes.take(&job)) {
        if (auto newest = mailbox->newest())
            job.progress = std::move(*newest);
    }
}

ConflictResolution TransferQueue::conflictResolution(int response)
{
    // The unsigned conversion sends responses below the first button to the default case:
    // firstButton + 1 gives 1 and so replace, while firstButton - 1 wraps to 4294967295 and gives
    // stop.
    switch (quint32(response - TransferAlertResponse::firstButton)) {
    case 0:
        return ConflictResolution::keepBoth;
    case 1:
        return ConflictResolution::replace;
    case 2:
        return ConflictResolution::skip;
    default:
        return ConflictResolution::stop;
    }
}

// Answers at once when the user has already chosen for all clashes, or with stop when there is no
// presenter or the job is no longer running or paused. Otherwise the presenter's response provides
// the answer.
void TransferQueue::askConflictResolution(const TransferJobPtr& job, const TransferConflict& conflict,
                                          std::function<void(ConflictResolution)> answer)
{
    if (job->conflictResolutionForAll) {
        answer(*job->conflictResolutionForAll);
        return;
    }
    if (!m_services.alerts || !job->state.isOneOf({Kind::running, Kind::paused})) {
        answer(ConflictResolution::stop);
        return;
    }
    const auto* request = job->transferRequest();
    const bool moves = request && request->kind == TransferKind::move;
    const TransferConflictQuestion question{
        QStringLiteral("An item named “") + LocalPath::displayText(conflict.sourceItem.name) +
            QStringLiteral("” already exists in this location."),
        QStringLiteral("Do you want to replace it with the one you’re ") +
            (moves ? QStringLiteral("moving") : QStringLiteral("copying")) + QStringLiteral("?")};
    // Serves only as a hash key and is not dereferenced, so the handler can use it after the job
    // has gone.
    const TransferJob* key = job.get();
    const std::weak_ptr<TransferJob> weakJob = job;
    auto answered = std::make_shared<bool>(false);
    auto withdraw = m_services.alerts->askConflict(
        question,
        [this, key, weakJob, answered, answer = std::move(answer)](int response, bool appliesToAll) {
            *answered = true;
            m_openQuestions.remove(key);
            const auto resolution = conflictResolution(response);
            // Stored before the answer wakes the job's thread, so that the next clash already
            // finds it.
            if (const auto asking = weakJob.lock(); asking && appliesToAll)
                asking->conflictResolutionForAll = resolution;
            answer(resolution);
        });
    // The presenter may call the handler before askConflict() returns. The handler's remove() has
    // then already run, and inserting now would leave an entry for a question that is closed.
    if (!*answered && withdraw)
        m_openQuestions.insert(key, std::move(withdraw));
}

void TransferQueue::withdrawQuestion(const TransferJob* job)
{
    // Taken out of the hash before the call, so a handler that runs during the withdrawal finds
    // nothing left to remove. Without an open question the function is empty and nothing happens.
    if (auto withdraw = m_openQuestions.take(job))
        withdraw();
}

void TransferQueue::finish(const TransferJobPtr& job, std::exception_ptr error, const QList<FileMove>& moves,
                           const Arrival& arrival)
{
    // A job that the end of the application has already recorded ends once.
    if (job->state.isFinal())
        return;
    // Deliveries stop once a job is cancelled, and the last one from before the cancel may still be on its
    // way: the job ends with what it reported last before it.
    takeNewestProgress(*job);
    const auto remembered = job->state;
    job->endedAt = m_services.clock->currentDate();
    job->scheduledStartAt.reset();
    job->scheduledStartDeadline.reset();
    withdrawQuestion(job.get());

    // What the thread returned counts first: a job that completes in spite of a cancel is
    // finished. Any error of a job that was being cancelled counts as the cancel, even if it is of
    // another kind, so no failure is shown for it.
    if (!error) {
        job->state = Kind::finished;
    } else if (isCancellation(error) || remembered.kind() == Kind::cancelling) {
        job->state = Kind::cancelled;
    } else {
        // The failure, then what it left behind at the destination.
        auto text = errorDescription(error);
        if (const auto arrived = TransferJob::arrivedText(arrival.files, arrival.totalFiles))
            text += QLatin1Char(' ') + *arrived;
        job->state = TransferJob::State::failed(text);
        if (auto alerts = m_services.alerts) {
            const auto suggestion = errorRecoverySuggestion(error);
            const auto details = errorDetails(error);
            // The delivery carries its own reference to the presenter and copies of the texts, so
            // it needs neither the job nor m_services when it runs.
            Jobs::deliver(this, [alerts, text, suggestion, details] {
                alerts->showFailure(text, suggestion, details);
            });
        }
    }

    if (const auto* request = job->transferRequest()) {
        // Set before the history record and the completion summary are requested from the job
        // below.
        job->arrivedFiles = arrival.files;
        postFileSystemChanges(*request);
        if (m_services.registerTransferUndo)
            m_services.registerTransferUndo(*request, moves, job->undoManager.data());
    } else if (const auto* custom = job->customTransfer()) {
        FileSystemChange{custom->destinationProvider->id(), {custom->destinationFolderPath}}.post();
    }

    if (m_services.history) {
        if (auto record = job->historyRecord())
            m_services.history->add(std::move(*record));
    }

    if (const auto& notifier = m_services.notifier) {
        // Stays empty for a cancelled job, which therefore sends neither a notification nor a
        // push.
        std::optional<NotificationMessage> message;
        if (job->state.kind() == Kind::finished)
            message = NotificationMessage{job->title(), job->completionSummary(), false};
        else if (job->state.kind() == Kind::failed)
            message =
                NotificationMessage{job->title() + QStringLiteral(" failed"), job->state.errorText(), true};
        if (message) {
            notifier->notify(*message, job->duration());
            notifier->sendPush(*message, job->duration());
        }
    }

    job->work.reset();
    // Moved out and cleared before the call, so that the callback cannot run twice if it leads
    // back into the queue. It gets null for success and an exception for a cancelled or failed
    // job.
    if (auto onFinish = std::move(job->onFinish)) {
        job->onFinish = {};
        if (job->state.kind() == Kind::finished)
            onFinish(nullptr);
        else
            onFinish(error ? error : std::make_exception_ptr(CancellationError()));
    }
    reschedule();
    // m_onAllEnded is set only while endAllForQuit() waits, so this ends its event loop together
    // with the last active job.
    if (m_onAllEnded && std::none_of(m_jobs.begin(), m_jobs.end(),
                                     [](const TransferJobPtr& each) { return each->state.isActive(); }))
        m_onAllEnded();
}

void TransferQueue::endAllForQuit(QDeadlineTimer deadline)
{
    // Set before the cancels, because each cancel() and finish() runs a pass that could otherwise
    // start a job that is still waiting.
    m_endingForQuit = true;
    const auto isActive = [](const TransferJobPtr& job) { return job->state.isActive(); };
    // Waiting jobs end at once; running and paused ones are cancelled and end on their own threads.
    for (const auto& job : QList<TransferJobPtr>(m_jobs))
        cancel(job);
    if (std::any_of(m_jobs.begin(), m_jobs.end(), isActive)) {
        QEventLoop loop;
        QTimer deadlineTimer;
        deadlineTimer.setSingleShot(true);
        connect(&deadlineTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // An expired deadline gives 0 ms and a two-hour one is cut to one hour, 3600000 ms, which
        // also fits an int. Without a deadline the timer never starts and only the last job's end
        // stops the loop.
        if (!deadline.isForever())
            deadlineTimer.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, 60 * 60 * 1000)));
        m_onAllEnded = [&loop] { loop.quit(); };
        // The loop has to run because the ends of the threads arrive as deliveries to this thread.
        // User input is held back meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The function refers to the local loop, so it must be gone before the finish() calls
        // below could use it.
        m_onAllEnded = nullptr;
    }
    // What has not ended by now is stuck: it is recorded with what it had reported done.
    for (const auto& job : QList<TransferJobPtr>(m_jobs)) {
        if (!isActive(job))
            continue;
        // Done here although finish() does it too, because the arrival passed to finish() is built
        // from job->progress first. A report of 7 of 10 files that was not yet delivered is thus
        // recorded as 7 of 10.
        takeNewestProgress(*job);
        finish(job, std::make_exception_ptr(CancellationError()), {},
               {job->progress.completedFiles, job->progress.totalFiles});
    }
}

void TransferQueue::postFileSystemChanges(const TransferRequest& request) const
{
    FileSystemChange{request.destinationProvider->id(), {request.destinationFolder}}.post();
    if (request.kind != TransferKind::move)
        return;
    // A move also changes the folders the items came from. The set names each of them once: three
    // items from one folder and one from another give two folders. A path without a parent adds
    // none.
    QSet<QString> folders;
    for (const auto& path : request.sourcePaths) {
        if (const auto parent = ProviderPath::parent(path))
            folders.insert(*parent);
    }
    FileSystemChange{request.sourceProvider->id(), folders}.post();
}

// One waiter serves all schedules: each pass drops the old one and sleeps until the earliest
// deadline of the waiting and paused jobs.
void TransferQueue::updateScheduleTask()
{
    if (m_scheduleTask) {
        m_scheduleTask->cancel();
        m_scheduleTask.reset();
    }
    std::optional<MonotonicClock::Instant> earliest;
    for (const auto& job : m_jobs) {
        if (!job->scheduledStartDeadline || !job->state.isOneOf({Kind::waiting, Kind::paused}))
            continue;
        if (!earliest || *job->scheduledStartDeadline < *earliest)
            earliest = job->scheduledStartDeadline;
    }
    if (!earliest)
        return;
    const auto clock = m_services.clock;
    const auto now = clock->now();
    // A deadline can be past when a due job waits for a free place. With a deadline 3 s ago the
    // waiter still sleeps 500 ms from now; counted from the deadline itself, it would return at
    // once and pass would follow pass without a break.
    const auto wakeAt = std::max(*earliest, now) + scheduleSlack;
    m_scheduleTask = Jobs::runOnThread(
        this, [clock, wakeAt] { clock->sleepUntil(wakeAt); },
        [this](JobResult<void>& result) {
            // A waiter that was cancelled or failed brings no value and starts no pass.
            if (result.hasValue())
                reschedule();
        });
}

void TransferQueue::updateSpeedSamplingTimer()
{
    const bool anyRunning = std::any_of(m_jobs.begin(), m_jobs.end(), [](const TransferJobPtr& job) {
        return job->state.kind() == Kind::running;
    });
    if (anyRunning && !m_speedSamplingTimer) {
        m_speedSamplingTimer = new QTimer(this);
        m_speedSamplingTimer->setInterval(1000);
        connect(m_speedSamplingTimer, &QTimer::timeout, this, &TransferQueue::sampleSpeeds);
        m_speedSamplingTimer->start();
    } else if (!anyRunning && m_speedSamplingTimer) {
        m_speedSamplingTimer->stop();
        // Deleted later, because a pass may run inside this timer's own signal, as when a speed
        // sample's change notification leads to a pause.
        m_speedSamplingTimer->deleteLater();
        m_speedSamplingTimer = nullptr;
    }
}

// All running jobs are sampled at the same instant. No state changes here, so posting the change
// is enough and no pass is needed.
void TransferQueue::sampleSpeeds()
{
    const auto now = m_services.clock->now();
    for (const auto& job : m_jobs) {
        if (job->state.kind() == Kind::running)
            job->recordSpeedSample(now);
    }
    postChange();
}

} // namespace Pallesk
