#include "TransferQueueTesting.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemChange.h"
#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <thread>

namespace Pallesk::Testing {

bool waitFor(const std::function<bool()>& done, int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Evaluated again after the loop, so a condition met during the last turn isn't reported as a
    // timeout.
    return done();
}

std::function<void()> ScriptedAlertPresenter::askConflict(const TransferConflictQuestion& question,
                                                          ConflictAnswer answer)
{
    questions.append(question);
    if (script.isEmpty()) {
        pending.append(std::move(answer));
        // The returned function just counts the withdrawal. The answer stays in pending, where a
        // test can still call it.
        return [this] { ++withdrawn; };
    }
    // Taken off the script before answering, so a further question asked from inside the answer
    // gets the next response.
    const auto response = script.takeFirst();
    answer(response.code, response.appliesToAll);
    // The question was answered before this returns, so there is nothing left to withdraw.
    return {};
}

void ScriptedAlertPresenter::showFailure(const QString& description, const std::optional<QString>&,
                                         const std::optional<QString>&)
{
    failures.append(description);
}

void RecordingNotifier::notify(const NotificationMessage& message, std::optional<double> duration)
{
    // Recorded without any limit on the duration, an absent one included, so tests see what the
    // queue sent and not what a real notifier would show.
    notifications.append({message.title, message.message, message.failed, duration});
}

void RecordingNotifier::sendPush(const NotificationMessage& message, std::optional<double> duration)
{
    pushes.append({message.title, message.message, message.failed, duration});
}

// Nobody is woken, since one more held path can't end a wait. A read that has already passed its
// check isn't stopped any more.
void ReadHolds::hold(const QString& path)
{
    std::lock_guard lock(*m_mutex);
    m_held->insert(path);
}

void ReadHolds::release(const QString& path)
{
    std::lock_guard lock(*m_mutex);
    m_held->remove(path);
    // All waiting reads share one condition variable, whatever their path. Waking a single one
    // might pick a read whose path is still held.
    m_changed->notify_all();
}

void ReadHolds::releaseAll()
{
    std::lock_guard lock(*m_mutex);
    m_held->clear();
    m_changed->notify_all();
}

DirectoryTestProvider::Fault ReadHolds::fault()
{
    // Copies of the shared pointers, not this, are captured, so a provider may keep the fault
    // after the ReadHolds object is gone.
    return [mutex = m_mutex, changed = m_changed, held = m_held](DirectoryTestProvider::Operation operation,
                                                                 const QString& path) {
        if (operation != DirectoryTestProvider::Operation::read)
            return;
        const auto token = CurrentCancellation::token();
        // Registered before the mutex is locked below, because the callback locks it too. Taking
        // it there keeps a cancellation from falling between the check and the sleep, where the
        // wake-up would be lost.
        auto registration = token.onCancel([mutex, changed] {
            std::lock_guard lock(*mutex);
            changed->notify_all();
        });
        std::unique_lock lock(*mutex);
        changed->wait(lock, [&] { return !held->contains(path) || token.isCancelled(); });
        lock.unlock();
        // A cancelled read leaves by exception even if its path was released at the same moment.
        token.throwIfCancelled();
    };
}

void TransferQueueTest::SetUp()
{
    folder.makeFolder(QStringLiteral("src"));
    folder.makeFolder(QStringLiteral("dst"));
    defaults = std::make_unique<Defaults>(QStringLiteral("transfers-test"), folder.path());
    history = std::make_unique<TransferHistory>(at(QStringLiteral("data/Pallesk/Transfer History.json")));
    // Only the local provider gets the fault, which is enough because the copies read their source
    // from it.
    local->setFault(holds.fault());
    TransferQueue::Services services;
    services.clock = clock;
    services.defaults = defaults.get();
    services.history = history.get();
    services.alerts = alerts;
    services.notifier = notifier;
    queue = std::make_unique<TransferQueue>(std::move(services));
    auto& center = NotificationCenter::shared();
    center.observe(Notifications::fileSystemDidChange, &observer, [this](const Notification& notification) {
        if (auto change = FileSystemChange::from(notification))
            changes.append(*change);
    });
    // These two observers are limited to this queue as sender, so they can be set up only once it
    // exists. The file system observer above names no sender.
    center.observe(
        Notifications::transferQueueDidChange, &observer, [this](const Notification&) { ++queueChanges; },
        queue.get());
    center.observe(
        Notifications::transferQueueDidAddJob, &observer, [this](const Notification&) { ++addedJobs; },
        queue.get());
}

// Releasing the holds first lets blocked reads go on, and cancelling ends what is still active.
// The queue goes before the history, to which it has a plain pointer, and the last writes are
// awaited while the folder still exists.
void TransferQueueTest::TearDown()
{
    holds.releaseAll();
    for (const auto& job : queue->jobs()) {
        if (job->state.isActive())
            queue->cancel(job);
    }
    waitFor([&] {
        return std::all_of(queue->jobs().begin(), queue->jobs().end(),
                           [](const TransferJobPtr& job) { return job->state.isFinal(); });
    });
    queue.reset();
    history->waitForPendingWrites();
}

TransferJobPtr TransferQueueTest::transferJob(const QString& name, TransferKind kind,
                                              TransferJob::OnFinish onFinish)
{
    const auto source = at(QStringLiteral("src/") + name);
    // The file's content is its own name, so "1.txt" has 5 bytes. A test that needs other content
    // can write the file beforehand.
    if (!QFile::exists(source))
        writeLocalFile(source, name.toUtf8());
    auto request = makeRequest(kind, {source}, local, at(QStringLiteral("dst")), server);
    return std::make_shared<TransferJob>(std::move(request), nullptr, std::move(onFinish));
}

TransferJobPtr TransferQueueTest::heldJob(const QString& name)
{
    // Held before the job is even made, so its read can't get past the check first.
    holds.hold(at(QStringLiteral("src/") + name));
    return transferJob(name);
}

void TransferQueueTest::release(const QString& name)
{
    holds.release(at(QStringLiteral("src/") + name));
}

CustomTransfer TransferQueueTest::customTransfer(
    std::function<void(const CustomTransfer::ProgressReporter&)> operation) const
{
    return CustomTransfer{QStringLiteral("Extracting"),
                          QStringLiteral("Extracted"),
                          QStringLiteral("“site.zip”"),
                          QStringLiteral("www"),
                          QStringLiteral("archivebox"),
                          at(QStringLiteral("dst")),
                          local,
                          std::move(operation)};
}

// In the queue's present order, which differs from the order of adding once a job was moved.
QList<TransferJob::State::Kind> TransferQueueTest::states() const
{
    QList<TransferJob::State::Kind> kinds;
    for (const auto& job : queue->jobs())
        kinds.append(job->state.kind());
    return kinds;
}

bool TransferQueueTest::waitUntilEnded(const TransferJobPtr& job)
{
    // A failed or cancelled job ends the wait as well, so true doesn't mean that the transfer
    // succeeded.
    return waitFor([&] { return job->state.isFinal(); });
}

} // namespace Pallesk::Testing
