/*
 * Checks how work is moved to another thread and its result brought back to the thread of a
 * receiver object. The test thread plays the main thread and runs no event loop of its own, so a
 * result arrives only while waitFor(), settleJobs() or sendPostedEvents() handles events. Captured
 * locals are shared with the work by reference, so each case waits for the work to end before it
 * returns. Further cases cover cancellation, a pool of the caller's own, and receivers that are
 * destroyed before their result arrives.
 */
#include "Jobs.h"
#include "SettledJobs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Pallesk;
using namespace std::chrono_literals;

namespace {
// Up to 30 s.
void waitFor(const std::function<bool()>& done)
{
    // Handling events is what delivers the results; sleeping alone would wait in vain. When the
    // time is up it returns without a word, so callers check their values afterwards.
    for (const QDeadlineTimer deadline(30000); !done() && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
}
} // namespace

TEST(Jobs, RunsOffTheMainThreadAndDeliversOnIt)
{
    QObject receiver;
    QThread* workedOn = nullptr;
    QThread* deliveredOn = nullptr;
    std::optional<int> value;
    // workedOn needs no atomic: it is written before the work ends and read only after the result
    // has been delivered here.
    Jobs::run(
        &receiver,
        [&] {
            workedOn = QThread::currentThread();
            return 42;
        },
        [&](JobResult<int>& result) {
            deliveredOn = QThread::currentThread();
            value = result.get();
        });
    waitFor([&] { return value.has_value(); });
    EXPECT_EQ(value, 42);
    EXPECT_NE(workedOn, QThread::currentThread());
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(Jobs, ErrorsAndCancellationArriveAsResults)
{
    QObject receiver;
    QString failure;
    bool cancelled = false;
    bool failedDone = false;
    Jobs::run(
        &receiver, [] { throw GenericError(QStringLiteral("It broke.")); },
        [&](JobResult<void>& result) {
            failure = result.errorText();
            // A flag of its own marks the delivery, so an empty error text shows up as a wrong
            // text and not as a timeout.
            failedDone = true;
        });
    std::atomic<bool> started{false};
    auto handle = Jobs::runOnThread(
        &receiver,
        [&] {
            started = true;
            while (true) {
                checkCancelled();
                std::this_thread::sleep_for(1ms);
            }
        },
        [&](JobResult<void>& result) { cancelled = result.isCancelled(); });
    // Cancelling only after the start makes sure a running job is stopped, not one that had yet to
    // begin.
    waitFor([&] { return started.load(); });
    handle.cancel();
    waitFor([&] { return failedDone && cancelled; });
    EXPECT_EQ(failure, QStringLiteral("It broke."));
    EXPECT_TRUE(cancelled);
}

TEST(Jobs, WorkOnAPoolOfItsOwnRunsThereUnderItsTokenWithWhatItWasGiven)
{
    // The pool's one thread is busy when the work is queued and takes it from the queue without waiting, so
    // in a ThreadSanitizer build nothing but the hand-over's own marking orders what the work was given
    // (the relaxed flag orders nothing).
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<bool> busy{false};
    std::atomic<bool> proceed{false};
    pool.start([&] {
        busy = true;
        while (!proceed.load(std::memory_order_relaxed))
            std::this_thread::yield();
    });
    waitFor([&] { return busy.load(); });
    QObject receiver;
    const CancellationToken token;
    // Cancelled before the work is queued: the work must run all the same and see the cancellation
    // from inside.
    token.cancel();
    std::optional<QStringList> seen;
    bool sawCancellation = false;
    QThread* ranOn = nullptr;
    Jobs::startOnPool(pool, token, [&, given = QStringList{QStringLiteral("a"), QStringLiteral("b")}] {
        Jobs::deliver(&receiver,
                      [&, given, cancelled = isCurrentJobCancelled(), thread = QThread::currentThread()] {
                          seen = given;
                          sawCancellation = cancelled;
                          ranOn = thread;
                      });
    });
    // The one thread is still held by the first task, so the queued work cannot have begun before
    // proceed is set.
    EXPECT_EQ(pool.activeThreadCount(), 1);
    proceed.store(true, std::memory_order_relaxed);
    waitFor([&] { return seen.has_value(); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(sawCancellation);
    EXPECT_NE(ranOn, QThread::currentThread());
}

TEST(Jobs, ACallPostedFromAnotherThreadRunsOnTheReceiversWithWhatItWasGiven)
{
    // Taken from the queue while the poster still runs, without the event loop's wake-up: in a
    // ThreadSanitizer build nothing but the hand-over's own marking orders what the call was given.
    QObject receiver;
    std::optional<QStringList> seen;
    QThread* ranOn = nullptr;
    std::atomic<bool> posted{false};
    std::atomic<bool> seenByMain{false};
    std::thread poster([&] {
        Jobs::deliver(&receiver, [&, given = QStringList{QStringLiteral("a"), QStringLiteral("b")}] {
            seen = given;
            ranOn = QThread::currentThread();
        });
        posted.store(true, std::memory_order_relaxed);
        while (!seenByMain.load(std::memory_order_relaxed))
            std::this_thread::yield();
    });
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    // Handles what was posted to this receiver, at once and on this thread.
    QCoreApplication::sendPostedEvents(&receiver);
    // Set only after the call has run, so the poster's end cannot provide the ordering that the
    // hand-over has to provide.
    seenByMain.store(true, std::memory_order_relaxed);
    poster.join();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(Jobs, NothingIsDeliveredToAReceiverThatIsGone)
{
    bool delivered = false;
    // Declared outside the block, as delivered is, because the job outlives the receiver and still
    // reads the flag.
    std::atomic<bool> receiverGone{false};
    {
        QObject receiver;
        Jobs::run(
            &receiver,
            [&] {
                while (!receiverGone)
                    std::this_thread::sleep_for(1ms);
            },
            [&](JobResult<void>&) { delivered = true; });
    }
    // Lets the work end only now, so its result is certain to come after the receiver's
    // destruction.
    receiverGone = true;
    // The job has ended and what it queued has been handled.
    ASSERT_TRUE(Testing::settleJobs());
    EXPECT_FALSE(delivered);
}

TEST(Jobs, ResultsForReceiversDestroyedOnTheWayAreDropped)
{
    // Receivers go away while their results are being posted: nothing may reach them (or a freed object).
    std::atomic<int> finished = 0;
    int delivered = 0;
    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        auto receiver = std::make_unique<QObject>();
        Jobs::run(
            receiver.get(),
            [&finished, round] {
                // The work takes 0 to 300 µs and the receiver lives 0 to 240 µs, in 35
                // combinations. In round 6 the delays are 300 and 60, so the receiver tends to go
                // first; in round 8 they are 50 and 180, so the result tends to.
                std::this_thread::sleep_for(std::chrono::microseconds(round % 7 * 50));
                ++finished;
            },
            [&](JobResult<void>&) { ++delivered; });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 5 * 60));
        receiver.reset();
    }
    ASSERT_TRUE(Testing::settleJobs());
    EXPECT_EQ(finished, rounds);
    // This thread handles no events between starting a job and destroying its receiver, so even a
    // result posted in time must be dropped.
    EXPECT_EQ(delivered, 0);
}
