#pragma once

#include "BandwidthLimiter.h"
#include "Defaults.h"
#include "FileMove.h"
#include "MonotonicClock.h"
#include "TransferAlertPresenter.h"
#include "TransferHistory.h"
#include "TransferJob.h"
#include "TransferNotifier.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

// The one queue of long operations. It keeps the jobs in the order added, starts waiting jobs up to the
// user's limit of concurrent jobs ("MaximumConcurrentTransfers", read again for every waiting job), runs
// each on a thread of its own, applies progress reports, asks the name-clash question, and ends each job in
// a fixed order: final state, change notifications, undo, history, notification, then the next job.
//
// Main thread only. Every change ends with the refresh pass (reschedule()), which resumes due paused jobs,
// starts waiting jobs, re-arms the schedule waiter and the speed timer and posts
// "Pallesk.TransferQueueDidChange" (object: the queue).
class TransferQueue : public QObject {
    Q_OBJECT
public:
    // What the queue works with. The shared queue takes the system clock, the standard defaults, the shared
    // history and the dialog presenter; the other services stay empty until their features install them.
    struct Services {
        std::shared_ptr<MonotonicClock> clock = MonotonicClock::system();
        Defaults* defaults = nullptr;
        TransferHistory* history = nullptr;
        std::shared_ptr<TransferAlertPresenter> alerts;
        std::shared_ptr<TransferNotifier> notifier;
        // The speed limiters of the servers behind a request (download limit of the source, upload limit of
        // the destination); none when both sides are one provider.
        std::function<QList<std::shared_ptr<BandwidthLimiter>>(const TransferRequest&)> speedLimiters;
        // Registers the undo of an ended transfer with the window's undo stack (absent when it has gone).
        std::function<void(const TransferRequest&, const QList<FileMove>&, QUndoStack*)> registerTransferUndo;
    };

    static constexpr int defaultConcurrentTransfers = 3;

    static TransferQueue& shared();
    explicit TransferQueue(Services services, QObject* parent = nullptr);
    // Cancels what still runs; their ends are no longer delivered.
    ~TransferQueue() override;

    [[nodiscard]] const QList<TransferJobPtr>& jobs() const { return m_jobs; }
    [[nodiscard]] Services& services() { return m_services; }

    // The limit as stored: an integer below 2 gives 1, above 8 gives 8; absent or not an integer gives 3.
    [[nodiscard]] static int maximumConcurrentTransfers(const Defaults& defaults);

    void add(const TransferJobPtr& job);
    void reschedule();

    // The user's controls; each does nothing at all when it does not apply to the job's state.
    void pause(const TransferJobPtr& job);
    void resume(const TransferJobPtr& job);
    // Resumes a paused job; pauses a running one (where it can pause).
    void togglePause(const TransferJobPtr& job);
    void startNow(const TransferJobPtr& job);
    void cancel(const TransferJobPtr& job);
    // Pauses a running job and gives it a start (or resume) time; not for custom jobs.
    void schedule(const TransferJobPtr& job, const QDateTime& date);
    void removeSchedule(const TransferJobPtr& job);
    [[nodiscard]] bool canMove(const TransferJobPtr& job, int offset) const;
    void move(const TransferJobPtr& job, int offset);
    void clearFinished();
    // The active transfers that read from or write to the provider with this id.
    [[nodiscard]] QList<TransferJobPtr> activeJobs(const QString& providerID) const;

    // Ends every job for the application's end: waiting jobs end at once (without a record, as a cancel
    // does), running and paused ones are cancelled and waited for until the deadline, so that each ends and
    // is recorded as its engine ends it (cancelled with what arrived, or finished when it finished
    // meanwhile). A job whose thread has not ended by then (a worker stuck in the kernel) is recorded as
    // cancelled at once with what it had reported done, and its later end is ignored (its onFinish is
    // called then, while its thread may still run: the process is ending, and nothing it frees may be what
    // a worker uses). No job starts afterwards.
    void endAllForQuit(QDeadlineTimer deadline);

    // One tick of the speed timer.
    void sampleSpeeds();
    // Maps the question's response to an answer: Keep Both, Replace, Skip; Stop for anything else.
    [[nodiscard]] static ConflictResolution conflictResolution(int response);

private:
    // What a transfer left at its destination: the files that arrived, of the files counted.
    struct Arrival {
        qint64 files = 0;
        qint64 totalFiles = 0;
    };
    struct Ending {
        std::exception_ptr error;
        QList<FileMove> moves;
        Arrival arrival;
    };
    // The newest progress report of a running job that the main thread has not taken yet. Reports are
    // coalesced here, so a job that reports faster than the main thread applies them (many small items)
    // keeps at most one delivery on its way.
    class ProgressMailbox;

    void resumeDuePausedJobs();
    void startWaitingJobs();
    void start(const TransferJobPtr& job);
    void runTransfer(const TransferRequest& request, const TransferJobPtr& job,
                     std::shared_ptr<ProgressMailbox> mailbox);
    void runCustom(const CustomTransfer& custom, const TransferJobPtr& job,
                   std::shared_ptr<ProgressMailbox> mailbox);
    void applyProgress(const std::weak_ptr<TransferJob>& job, const std::shared_ptr<ProgressMailbox>& mailbox,
                       const TransferProgress& progress);
    // A cancelled job's later reports are dropped.
    void closeMailbox(const TransferJob& job);
    // Gives an ending job the newest report its mailbox holds, delivered or not; once per job.
    void takeNewestProgress(TransferJob& job);
    void askConflictResolution(const TransferJobPtr& job, const TransferConflict& conflict,
                               std::function<void(ConflictResolution)> answer);
    void finish(const TransferJobPtr& job, std::exception_ptr error, const QList<FileMove>& moves,
                const Arrival& arrival);
    void postFileSystemChanges(const TransferRequest& request) const;
    void updateScheduleTask();
    void updateSpeedSamplingTimer();
    void withdrawQuestion(const TransferJob* job);
    void postChange();
    [[nodiscard]] bool isDue(const TransferJob& job, MonotonicClock::Instant now) const;

    Services m_services;
    QList<TransferJobPtr> m_jobs;
    QTimer* m_speedSamplingTimer = nullptr;
    std::optional<JobHandle> m_scheduleTask;
    QHash<const TransferJob*, std::function<void()>> m_openQuestions;
    // The mailboxes of the jobs that have started and not ended yet.
    QHash<const TransferJob*, std::shared_ptr<ProgressMailbox>> m_mailboxes;
    bool m_endingForQuit = false;
    // Ends the wait of endAllForQuit() once no job is active.
    std::function<void()> m_onAllEnded;
};

} // namespace Pallesk
