/*
 * Drives the transfer queue from the main thread: jobs are added, held at a chosen file or inside
 * a custom operation, then released, paused, cancelled or cut by a quit while their work goes on
 * in other threads. A test usually waits for a job to end or for a condition to hold, and then
 * compares the job's state with what the same end left in the history, the alerts, the
 * notifications and the list of changed folders. The clock is moved by hand, so due times and
 * durations do not follow real time. The first two tests need no queue and check static
 * conversions only.
 */
#include "Error.h"
#include "FileSystemChange.h"
#include "TransferQueueTesting.h"
#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

#include <atomic>
#include <future>
#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Kind = TransferJob::State::Kind;

// The limit is clamped to the range 1 to 8, so -4 gives 1 and 12 gives 8. A stored value that is
// not a whole JSON number (1.5, the string "5", true) is not converted: it counts like an absent
// one and gives the default of 3.
TEST(TransferQueueLimit, ReadsTheStoredSetting)
{
    TemporaryFolder folder;
    Defaults defaults(QStringLiteral("limit"), folder.path());
    EXPECT_EQ(TransferQueue::maximumConcurrentTransfers(defaults), 3); // absent
    struct Case {
        QJsonValue stored;
        int limit;
    };
    const Case cases[] = {
        {0, 1},   {-4, 1}, {1, 1}, {2, 2}, {5, 5}, {8, 8}, {12, 8}, {1.5, 3}, {QStringLiteral("5"), 3},
        {true, 3}};
    for (const auto& c : cases) {
        // Replaces the whole settings object, which lets each case store a raw JSON value of any
        // type, the wrong types included, and leaves nothing over from the case before.
        defaults.replaceAll(QJsonObject{{QStringLiteral("MaximumConcurrentTransfers"), c.stored}});
        EXPECT_EQ(TransferQueue::maximumConcurrentTransfers(defaults), c.limit)
            << c.stored.toVariant().toString().toStdString();
    }
}

// Exactly three response codes have an answer of their own. Every other number tried here, the
// neighbours 999 and 1003 included, means stop, so an unexpected response neither overwrites a
// file nor goes on with the next one.
TEST(TransferQueueResponses, MapToAnswers)
{
    EXPECT_EQ(TransferQueue::conflictResolution(1000), ConflictResolution::keepBoth);
    EXPECT_EQ(TransferQueue::conflictResolution(1001), ConflictResolution::replace);
    EXPECT_EQ(TransferQueue::conflictResolution(1002), ConflictResolution::skip);
    for (const int other : {1003, 1004, 999, 0, -1})
        EXPECT_EQ(TransferQueue::conflictResolution(other), ConflictResolution::stop) << other;
}

TEST_F(TransferQueueTest, LimitOfOneRunsThreeJobsOneAfterAnother)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    int mostRunning = 0;
    // Samples the states at every announced change. The comparisons further down see only single
    // moments, so two jobs that overlapped briefly at a hand-over would show up here alone.
    NotificationCenter::shared().observe(
        Notifications::transferQueueDidChange, &observer, [&](const Notification&) {
            mostRunning = std::max<int>(mostRunning, states().count(Kind::running));
        });
    // The first two jobs stay running until the test releases their files, which makes each
    // hand-over of the slot observable. The third is not held and runs to its end as soon as it
    // gets the slot.
    const auto first = heldJob(QStringLiteral("1.txt"));
    const auto second = heldJob(QStringLiteral("2.txt"));
    const auto third = transferJob(QStringLiteral("3.txt"));
    queue->add(first);
    queue->add(second);
    queue->add(third);
    EXPECT_EQ(addedJobs, 3);
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::waiting, Kind::waiting}));

    release(QStringLiteral("1.txt"));
    ASSERT_TRUE(waitUntilEnded(first));
    EXPECT_EQ(states(), (QList<Kind>{Kind::finished, Kind::running, Kind::waiting}));
    release(QStringLiteral("2.txt"));
    // Waiting for the third job covers the second as well: with a limit of one the third cannot
    // start before the second has ended.
    ASSERT_TRUE(waitUntilEnded(third));
    EXPECT_EQ(states(), (QList<Kind>{Kind::finished, Kind::finished, Kind::finished}));
    EXPECT_EQ(mostRunning, 1);
    // The source made for a job holds its own name as its content, so reading "3.txt" back shows
    // that the right file was copied.
    EXPECT_EQ(readLocalFile(at(QStringLiteral("dst/3.txt"))), "3.txt");
    ASSERT_EQ(history->records().size(), 3);
    EXPECT_EQ(history->records().first().title, QStringLiteral("Copied “3.txt” to “dst”")); // newest first
}

// The limit governs which waiting jobs start, not which paused ones go on. After the pause the
// second job has the only slot, and resuming the first does not queue it behind the others: two
// jobs then run with a limit of one, while the third still waits.
TEST_F(TransferQueueTest, PausingFreesTheSlotAndResumingRunsBeyondTheLimit)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    // All three are held, so no slot becomes free by a job ending and each change of state comes
    // from the call just before it.
    const auto first = heldJob(QStringLiteral("1.txt"));
    const auto second = heldJob(QStringLiteral("2.txt"));
    const auto third = heldJob(QStringLiteral("3.txt"));
    for (const auto& job : {first, second, third})
        queue->add(job);
    queue->pause(first);
    // The freed slot is filled within the call to pause: the second job is already running
    // although no event was processed in between.
    EXPECT_EQ(states(), (QList<Kind>{Kind::paused, Kind::running, Kind::waiting}));
    EXPECT_TRUE(first->pauseGate->isPaused());
    queue->resume(first);
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::waiting}));
    // A larger limit starts the waiting job at the next pass.
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 3);
    queue->reschedule();
    EXPECT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::running}));
    EXPECT_EQ(queue->findChildren<QTimer*>().size(), 1); // one speed timer for all
}

TEST_F(TransferQueueTest, AScheduledJobStartsWhenTheClockReachesItsTime)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    // Takes the only slot, so that the job to be scheduled is still waiting when its date is set
    // and cannot start before that.
    const auto blocker = heldJob(QStringLiteral("blocker.txt"));
    const auto later = transferJob(QStringLiteral("later.txt"));
    const auto next = transferJob(QStringLiteral("next.txt"));
    queue->add(blocker);
    queue->add(later);
    const auto startAt = clock->currentDate().addSecs(600);
    queue->schedule(later, startAt);
    EXPECT_TRUE(later->isScheduled());
    queue->add(next);
    release(QStringLiteral("blocker.txt"));
    // The scheduled job is passed over; the one after it takes the free slot.
    ASSERT_TRUE(waitUntilEnded(next));
    EXPECT_EQ(later->state.kind(), Kind::waiting);

    // Setting the wall clock an hour ahead does not make it due.
    clock->setWallClockOffset(3'600'000);
    clock->advanceSeconds(300);
    // Here a timeout is the expected result. The wait gives the queue 100 ms of real time to start
    // the job wrongly, which a plain comparison right after moving the clock would not.
    EXPECT_FALSE(waitFor([&] { return later->state.kind() != Kind::waiting; }, 100));
    clock->advanceSeconds(300);
    EXPECT_FALSE(
        waitFor([&] { return later->state.kind() != Kind::waiting; }, 100)); // due, plus half a second
    // The steps add up to 300 + 300 + 0.5 = 600.5 seconds. At exactly 600 the job still waits, and
    // the last half second makes it start.
    clock->advanceSeconds(0.5);
    ASSERT_TRUE(waitUntilEnded(later));
    EXPECT_EQ(later->state.kind(), Kind::finished);
    // The date is cleared once the job has started, so an ended job does not still count as
    // scheduled.
    EXPECT_FALSE(later->scheduledStartAt);
}

// A waiting job has no thread that must wind down, so it goes straight to cancelled inside the
// call, without passing through cancelling. Its callback still gets the cancellation error, but as
// nothing was transferred there is no history record, no folder change and no notification.
TEST_F(TransferQueueTest, CancellingAWaitingJobEndsItAtOnceWithoutARecord)
{
    defaults->setInteger(QStringLiteral("MaximumConcurrentTransfers"), 1);
    std::exception_ptr received;
    bool called = false;
    const auto blocker = heldJob(QStringLiteral("blocker.txt"));
    const auto waiting =
        transferJob(QStringLiteral("w.txt"), TransferKind::copy, [&](std::exception_ptr error) {
            received = error;
            called = true;
        });
    queue->add(blocker);
    queue->add(waiting);
    // Empties the list so that the check below speaks of the cancel alone.
    changes.clear();
    queue->cancel(waiting);
    EXPECT_EQ(waiting->state.kind(), Kind::cancelled);
    EXPECT_TRUE(called);
    EXPECT_TRUE(isCancellation(received));
    // The work is dropped even though it never ran, so an ended job that stays listed in the queue
    // does not keep hold of it.
    EXPECT_FALSE(waiting->work);
    EXPECT_TRUE(history->records().isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(notifier->notifications.isEmpty());
    // The counter shows more than the state could: a repeated cancel must not even announce a
    // change.
    const int before = queueChanges;
    queue->cancel(waiting); // a second cancel does nothing
    EXPECT_EQ(queueChanges, before);
}

// Unlike a waiting job, a paused one has already begun, so it passes through cancelling until its
// thread has ended, and it gets a history record. Being the user's own wish, the end raises
// neither an alert nor a notification.
TEST_F(TransferQueueTest, CancellingAPausedJobWakesItAndRecordsIt)
{
    std::exception_ptr received;
    const auto job = heldJob(QStringLiteral("p.txt"));
    job->onFinish = [&](std::exception_ptr error) { received = error; };
    queue->add(job);
    queue->pause(job);
    queue->cancel(job);
    EXPECT_EQ(job->state.kind(), Kind::cancelling);
    // The gate has to open on a cancel. A thread that kept waiting at it would never notice the
    // cancel, and the job would stay in cancelling.
    EXPECT_FALSE(job->pauseGate->isPaused());
    ASSERT_TRUE(waitUntilEnded(job));
    EXPECT_EQ(job->state.kind(), Kind::cancelled);
    EXPECT_TRUE(isCancellation(received));
    ASSERT_EQ(history->records().size(), 1);
    EXPECT_EQ(history->records().first().outcome.kind(), TransferRecord::Outcome::Kind::cancelled);
    EXPECT_TRUE(alerts->failures.isEmpty());
    EXPECT_TRUE(notifier->notifications.isEmpty());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("dst/p.txt"))));
}

TEST_F(TransferQueueTest, FinishedAndFailedJobsAreAnnounced)
{
    const auto good = transferJob(QStringLiteral("good.txt"));
    // This source is never created, so the copy fails for a real reason and not through an
    // injected fault.
    const auto bad =
        std::make_shared<TransferJob>(makeRequest(TransferKind::copy, {at(QStringLiteral("src/missing.txt"))},
                                                  local, at(QStringLiteral("dst")), server));
    std::exception_ptr badError;
    bad->onFinish = [&](std::exception_ptr error) { badError = error; };
    queue->add(good);
    ASSERT_TRUE(waitUntilEnded(good));
    // Added only after the first job has ended, which fixes the order of the notifications: index
    // 0 is the finished job, index 1 the failed one.
    queue->add(bad);
    ASSERT_TRUE(waitUntilEnded(bad));
    // The alert is waited for separately, because the job's end does not promise that it has been
    // shown yet.
    ASSERT_TRUE(waitFor([&] { return !alerts->failures.isEmpty(); }));

    EXPECT_EQ(good->state.kind(), Kind::finished);
    EXPECT_EQ(good->title(), QStringLiteral("Copied “good.txt” to “dst”"));
    ASSERT_EQ(notifier->notifications.size(), 2);
    EXPECT_EQ(notifier->notifications[0].title, QStringLiteral("Copied “good.txt” to “dst”"));
    // The hand-moved clock stood still while the job ran.
    EXPECT_EQ(notifier->notifications[0].body, QStringLiteral("1 item, 8 bytes, in 0s"));
    EXPECT_FALSE(notifier->notifications[0].isFailure);
    EXPECT_EQ(notifier->pushes.size(), 2);

    ASSERT_EQ(bad->state.kind(), Kind::failed);
    EXPECT_FALSE(bad->state.errorText().isEmpty());
    EXPECT_EQ(notifier->notifications[1].title, QStringLiteral("Copying “missing.txt” to “dst” failed"));
    EXPECT_EQ(notifier->notifications[1].body, bad->state.errorText());
    EXPECT_TRUE(notifier->notifications[1].isFailure);
    EXPECT_EQ(alerts->failures, QStringList{bad->state.errorText()});
    EXPECT_TRUE(badError);
    // The newest record comes first, so this is the failed job, with the same text as its state,
    // its alert and its notification.
    EXPECT_EQ(history->records().first().outcome, TransferRecord::Outcome::failed(bad->state.errorText()));
    EXPECT_FALSE(good->work); // providers released at the end
}

// A folder copy cut by a lost connection keeps the files that arrived, and its failure says how many: in the
// job's text, the alert, the notification and the history alike.
TEST_F(TransferQueueTest, AFailedCopySaysHowManyItemsArrived)
{
    for (int i = 1; i <= 5; ++i)
        writeLocalFile(at(QStringLiteral("src/t/f%1").arg(i)), "file");
    // Fails when the fourth file is opened for writing. By then f1, f2 and f3 have arrived, which
    // gives "3 of 5", and f5 is not tried after the failure.
    server->setFault([](DirectoryTestProvider::Operation operation, const QString& path) {
        if (operation == DirectoryTestProvider::Operation::makeWriter && path.endsWith(QStringLiteral("/f4")))
            throw GenericError(QStringLiteral("The connection was lost."));
    });
    const auto job = transferJob(QStringLiteral("t"));
    queue->add(job);
    ASSERT_TRUE(waitUntilEnded(job));
    ASSERT_TRUE(waitFor([&] { return !alerts->failures.isEmpty(); }));
    const QString text = QStringLiteral("The connection was lost. 3 of 5 items arrived.");
    EXPECT_EQ(job->state, TransferJob::State::failed(text));
    EXPECT_EQ(alerts->failures, QStringList{text});
    ASSERT_EQ(notifier->notifications.size(), 1);
    EXPECT_EQ(notifier->notifications[0].body, text);
    EXPECT_EQ(history->records().first().outcome, TransferRecord::Outcome::failed(text));
    EXPECT_EQ(localNames(at(QStringLiteral("dst/t"))),
              (QStringList{QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")}));
}

// How a custom job ends depends on what its operation does after the cancel, not on the cancel
// alone. An exception without a cancel is a failure, an exception after a cancel counts as
// cancelled whatever its text, and an operation that returns normally is finished even though it
// was cancelled.
TEST_F(TransferQueueTest, CustomJobsEndsAndTheirChangeNotification)
{
    struct Case {
        const char* what;
        std::function<void(const CustomTransfer::ProgressReporter&)> operation;
        bool cancel;
        Kind expected;
    };
    const Case cases[] = {
        {"throws", [](const auto&) { throw GenericError(QStringLiteral("The archive is damaged.")); }, false,
         Kind::failed},
        {"fails while cancelling",
         [](const auto&) {
             // Spins until the cancel has reached this thread, so the exception is certain to come
             // after it and never before.
             while (!isCurrentJobCancelled())
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             throw GenericError(QStringLiteral("Interrupted."));
         },
         true, Kind::cancelled},
        {"completes after the cancel",
         [](const CustomTransfer::ProgressReporter& report) {
             while (!isCurrentJobCancelled())
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             // This report is made after the cancel, so its 99 bytes must not appear in the job's
             // progress, although the job itself ends as finished.
             TransferProgress late;
             late.completedBytes = 99;
             report(late);
         },
         true, Kind::finished},
    };
    for (const auto& c : cases) {
        // The three cases share one fixture, so what the previous case left is removed before the
        // counts are compared.
        alerts->failures.clear();
        notifier->notifications.clear();
        changes.clear();
        const auto job = std::make_shared<TransferJob>(customTransfer(c.operation));
        EXPECT_EQ(job->title(), QStringLiteral("Extracting “site.zip” to “www”"));
        queue->add(job);
        queue->pause(job); // custom jobs cannot pause
        // The throwing operation may be over in its thread by now. The job still reads as running
        // because its end is applied on the main thread, which has processed no event since the
        // job was added.
        EXPECT_EQ(job->state.kind(), Kind::running) << c.what;
        if (c.cancel)
            queue->cancel(job);
        ASSERT_TRUE(waitUntilEnded(job)) << c.what;
        // Delivers what may still be queued, so that a late report or a second change would be
        // seen by the checks that follow.
        QCoreApplication::processEvents();
        EXPECT_EQ(job->state.kind(), c.expected) << c.what;
        EXPECT_EQ(job->progress.completedBytes, 0) << c.what; // a report after the cancel is dropped
        // One change is posted for the destination folder whichever way the job ends, failed and
        // cancelled included.
        ASSERT_EQ(changes.size(), 1) << c.what;
        EXPECT_EQ(changes[0], (FileSystemChange{QStringLiteral("local"), {at(QStringLiteral("dst"))}}));
        EXPECT_EQ(alerts->failures.size(), c.expected == Kind::failed ? 1 : 0) << c.what;
        if (c.expected == Kind::failed) {
            EXPECT_EQ(job->state.errorText(), QStringLiteral("The archive is damaged."));
        }
        EXPECT_EQ(history->records().first().destinationFolderPath, at(QStringLiteral("dst")));
    }
}

// The two sources lie in different folders on purpose: the source side posts a single change that
// lists both parent folders, not one change for each file. The title also turns from "Moving" to
// "Moved" with the end.
TEST_F(TransferQueueTest, AMovePostsTheDestinationThenTheSourceFolders)
{
    writeLocalFile(at(QStringLiteral("src/a/one")), "1");
    writeLocalFile(at(QStringLiteral("src/b/two")), "2");
    const auto job = std::make_shared<TransferJob>(
        makeRequest(TransferKind::move, {at(QStringLiteral("src/a/one")), at(QStringLiteral("src/b/two"))},
                    local, at(QStringLiteral("dst")), server));
    EXPECT_EQ(job->title(), QStringLiteral("Moving 2 items to “dst”"));
    queue->add(job);
    ASSERT_TRUE(waitUntilEnded(job));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0], (FileSystemChange{QStringLiteral("server"), {at(QStringLiteral("dst"))}}));
    EXPECT_EQ(changes[1], (FileSystemChange{QStringLiteral("local"),
                                            {at(QStringLiteral("src/a")), at(QStringLiteral("src/b"))}}));
    EXPECT_EQ(job->title(), QStringLiteral("Moved 2 items to “dst”"));
    EXPECT_FALSE(history->records().first().destinationFolderPath); // the destination is a server
}

TEST_F(TransferQueueTest, NameClashQuestionAndApplyToAll)
{
    for (const auto name : {"1.txt", "2.txt", "3.txt"}) {
        writeLocalFile(at(QStringLiteral("src/") + QLatin1String(name)), "new");
        writeLocalFile(at(QStringLiteral("dst/") + QLatin1String(name)), "old");
    }
    QStringList sources{at(QStringLiteral("src/1.txt")), at(QStringLiteral("src/2.txt")),
                        at(QStringLiteral("src/3.txt"))};
    // Scripted answers are used up in order, and the second value of each is the "Apply to all"
    // choice. One answer is enough here for three clashes.
    alerts->script = {{TransferAlertResponse::skip, true}};
    const auto first = std::make_shared<TransferJob>(
        makeRequest(TransferKind::copy, sources, local, at(QStringLiteral("dst")), server));
    queue->add(first);
    ASSERT_TRUE(waitUntilEnded(first));
    EXPECT_EQ(first->state.kind(), Kind::finished);
    ASSERT_EQ(alerts->questions.size(), 1); // the later clashes took the remembered answer
    EXPECT_EQ(alerts->questions[0].messageText,
              QStringLiteral("An item named “1.txt” already exists in this location."));
    EXPECT_EQ(alerts->questions[0].informativeText,
              QStringLiteral("Do you want to replace it with the one you’re copying?"));
    EXPECT_EQ(first->conflictResolutionForAll, ConflictResolution::skip);
    EXPECT_EQ(readLocalFile(at(QStringLiteral("dst/3.txt"))), "old");

    // A new job asks again; a move says so; Replace without "Apply to all" is asked for each clash.
    alerts->script = {{TransferAlertResponse::replace, false}, {TransferAlertResponse::stop, false}};
    const auto second = std::make_shared<TransferJob>(
        makeRequest(TransferKind::move, sources, local, at(QStringLiteral("dst")), server));
    queue->add(second);
    ASSERT_TRUE(waitUntilEnded(second));
    ASSERT_EQ(alerts->questions.size(), 3);
    EXPECT_EQ(alerts->questions[1].informativeText,
              QStringLiteral("Do you want to replace it with the one you’re moving?"));
    // Stop ends the job like a cancel, so no failure is shown. What was done before it stays done:
    // 1.txt keeps its new content while 2.txt is untouched.
    EXPECT_EQ(second->state.kind(), Kind::cancelled); // Stop
    EXPECT_TRUE(alerts->failures.isEmpty());
    EXPECT_EQ(readLocalFile(at(QStringLiteral("dst/1.txt"))), "new");
    EXPECT_EQ(readLocalFile(at(QStringLiteral("dst/2.txt"))), "old");
}

TEST_F(TransferQueueTest, CancellingWhileTheQuestionIsOpenWithdrawsIt)
{
    writeLocalFile(at(QStringLiteral("src/x.txt")), "new");
    writeLocalFile(at(QStringLiteral("dst/x.txt")), "old");
    const auto job = transferJob(QStringLiteral("x.txt"));
    queue->add(job);
    // No answer is scripted, so the question stays open. The cancel must come only after it has
    // appeared, or there would be nothing to withdraw.
    ASSERT_TRUE(waitFor([&] { return !alerts->pending.isEmpty(); }));
    queue->cancel(job);
    // The question is taken back during the call to cancel, before the job's thread has ended.
    EXPECT_EQ(alerts->withdrawn, 1);
    ASSERT_TRUE(waitUntilEnded(job));
    EXPECT_EQ(job->state.kind(), Kind::cancelled);
    EXPECT_EQ(readLocalFile(at(QStringLiteral("dst/x.txt"))), "old");
}

TEST_F(TransferQueueTest, ProgressReachesTheJobOnTheMainThread)
{
    // Written before the job is made, so that the job copies these 300,000 bytes. The progress
    // must end on exactly this total, however the reports were spaced.
    writeLocalFile(at(QStringLiteral("src/data.bin")), patternBytes(300000));
    const auto job = transferJob(QStringLiteral("data.bin"));
    queue->add(job);
    ASSERT_TRUE(waitUntilEnded(job));
    EXPECT_EQ(job->progress.totalBytes, 300000);
    EXPECT_EQ(job->progress.completedBytes, 300000);
    EXPECT_EQ(job->progress.completedItems, 1);
    // The name of the current item is cleared at the end, so a finished job does not seem to be
    // working on a file.
    EXPECT_FALSE(job->progress.currentItemName);
    EXPECT_EQ(history->records().first().completedBytes, 300000);
}

// A job that reports faster than the main thread applies its reports (many small items) keeps one delivery
// on its way, which brings the newest report: the main thread is never flooded, so a quit is served at once.
TEST_F(TransferQueueTest, ProgressReportsThatPileUpReachTheJobAsTheNewestOne)
{
    std::promise<void> reported;
    auto reportedFuture = reported.get_future();
    const auto job = std::make_shared<TransferJob>(
        customTransfer([&reported](const CustomTransfer::ProgressReporter& report) {
            TransferProgress progress;
            for (int i = 1; i <= 20000; ++i) {
                progress.completedFiles = i;
                report(progress);
            }
            reported.set_value();
            // Keeps the job running after its last report. If it ended here, its end would be a
            // further queue change and upset the count below.
            while (!isCurrentJobCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    queue->add(job);
    // The main thread takes nothing meanwhile.
    reportedFuture.wait();
    const int before = queueChanges;
    // One pass is enough: the job jumps straight to the newest value, 20,000, with one queue
    // change. A delivery for each report would have announced thousands.
    QCoreApplication::processEvents();
    EXPECT_EQ(job->progress.completedFiles, 20000);
    EXPECT_EQ(queueChanges, before + 1);
}

// The end of the application ends every job before the process goes, each recorded as its thread ends it: a
// cut folder copy as cancelled with the files that arrived, a job that completes after the cut as finished,
// and one whose thread has not ended by the deadline as cancelled then, with what it had reported (its late
// end changes nothing). A waiting job leaves no record, nothing starts afterwards, and the file holds the
// records at once.
TEST_F(TransferQueueTest, QuittingEndsAndRecordsEveryJobAndWritesTheHistoryAtOnce)
{
    for (int i = 1; i <= 5; ++i)
        writeLocalFile(at(QStringLiteral("src/t/f%1").arg(i)), "file");
    // Stops the folder copy at the fourth file, so the quit finds three of five files copied.
    holds.hold(at(QStringLiteral("src/t/f4")));
    const auto cut = transferJob(QStringLiteral("t"));
    const auto completes = std::make_shared<TransferJob>(customTransfer([](const auto&) {
        while (!isCurrentJobCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    auto stuckCustom = customTransfer({});
    // Gives this job a title different from that of the other custom job. The records are looked
    // up by title further down, so equal titles would mix the two up.
    stuckCustom.subject = QStringLiteral("“stuck.zip”");
    std::atomic<bool> unstuck{false};
    // A marker owned by the operation through its capture. Once the test gives up its own
    // reference, the weak pointer expires exactly when the last copy of the operation is
    // destroyed, which tells that the job's thread has let go of it.
    auto alive = std::make_shared<int>(0);
    const std::weak_ptr<int> stuckOperation = alive;
    stuckCustom.operation = [&unstuck, alive](const CustomTransfer::ProgressReporter& report) {
        TransferProgress progress;
        progress.completedFiles = 2;
        progress.totalFiles = 9;
        report(progress);
        // Does not look at the cancel at all, so only the deadline can cut this job.
        while (!unstuck)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    alive.reset();
    // Moved and not copied: a copy left behind in the local variable would keep the marker alive,
    // and the wait for its expiry would time out.
    const auto stuck = std::make_shared<TransferJob>(std::move(stuckCustom));
    std::exception_ptr waitingEnd;
    const auto waiting = transferJob(QStringLiteral("w.txt"), TransferKind::copy,
                                     [&](std::exception_ptr error) { waitingEnd = error; });
    for (const auto& job : {cut, completes, stuck, waiting})
        queue->add(job);
    // No limit is stored here, so the default of 3 applies: three jobs run and the fourth waits.
    ASSERT_EQ(states(), (QList<Kind>{Kind::running, Kind::running, Kind::running, Kind::waiting}));
    // Both conditions are needed for fixed numbers in the records: f3 must have arrived for "3 of
    // 5", and the stuck job's report must have been applied for its 2 files.
    ASSERT_TRUE(waitFor([&] {
        return QFile::exists(at(QStringLiteral("dst/t/f3"))) && stuck->progress.completedFiles == 2;
    }));

    // The stuck job makes this call last until its deadline. The other two running jobs have to
    // end within that second to be recorded by their own threads.
    queue->endAllForQuit(QDeadlineTimer(1000));
    history->flush();
    EXPECT_EQ(states(), (QList<Kind>{Kind::cancelled, Kind::finished, Kind::cancelled, Kind::cancelled}));
    EXPECT_TRUE(isCancellation(waitingEnd));
    // After the quit the queue still accepts a job but does not start it, although every slot is
    // free.
    const auto late = transferJob(QStringLiteral("late.txt"));
    queue->add(late);
    EXPECT_EQ(late->state.kind(), Kind::waiting);

    QFile file(history->writer().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the file back and compares it with the records in memory, which shows that the flush
    // had written everything. Four jobs give three records, as the waiting one leaves none.
    const auto written = TransferRecord::decodeList(file.readAll(), TransferHistory::maximumRecordCount);
    EXPECT_EQ(written, history->records());
    ASSERT_EQ(written.size(), 3);
    const auto recordOf = [&](const TransferJobPtr& job) {
        const auto found = std::find_if(written.begin(), written.end(), [&](const TransferRecord& record) {
            return record.title == job->title();
        });
        // A title without a record gives an empty record, so the end iterator is never
        // dereferenced.
        return found == written.end() ? TransferRecord() : *found;
    };
    const auto cutRecord = recordOf(cut);
    EXPECT_EQ(cutRecord.outcome.kind(), TransferRecord::Outcome::Kind::cancelled);
    EXPECT_EQ(cutRecord.completedFiles, 3);
    EXPECT_EQ(cutRecord.totalFiles, 5);
    EXPECT_EQ(recordOf(completes).outcome.kind(), TransferRecord::Outcome::Kind::finished);
    EXPECT_EQ(written.first().title, stuck->title()); // ended last, at the deadline
    EXPECT_EQ(written.first().outcome.kind(), TransferRecord::Outcome::Kind::cancelled);
    EXPECT_EQ(written.first().completedFiles, 2);
    EXPECT_EQ(localNames(at(QStringLiteral("dst/t"))),
              (QStringList{QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")}));

    // The stuck job's thread ends after all; its end is delivered and changes nothing.
    unstuck = true;
    ASSERT_TRUE(waitFor([&] { return stuckOperation.expired(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(stuck->state.kind(), Kind::cancelled);
    EXPECT_EQ(history->records().size(), 3);
}

// Reports reach a job only while it runs or is paused, so the last one can still be on its way when the job
// is cancelled: the record holds it all the same, whether the job's thread ends on the cancel or is cut at
// the quit's deadline. The main thread takes no event between the report and the cancel.
TEST_F(TransferQueueTest, AReportStillOnItsWayAtTheCancelReachesTheRecord)
{
    // Shared by the test and the operation, because the second job's thread goes on after the quit
    // has given up on it. The reference count also tells the test when that thread is done.
    struct Reporting {
        std::promise<void> reported;
        std::atomic<bool> ends{false};
    };
    const auto reportingJob = [&](const std::shared_ptr<Reporting>& state, bool endsOnCancel) {
        return std::make_shared<TransferJob>(
            customTransfer([state, endsOnCancel](const CustomTransfer::ProgressReporter& report) {
                // The four numbers differ from each other, so a record that swapped two fields
                // would be noticed.
                TransferProgress progress;
                progress.completedFiles = 2;
                progress.totalFiles = 9;
                progress.completedBytes = 200;
                progress.totalBytes = 900;
                report(progress);
                state->reported.set_value();
                // With endsOnCancel the loop is left at the cancel. Without it the cancel is
                // ignored until the test sets ends, which plays a thread that misses the deadline.
                while (!state->ends && !(endsOnCancel && isCurrentJobCancelled()))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Turns the end into a cancellation. An operation that simply returned here would
                // be recorded as finished, even after a cancel.
                checkCancelled();
            }));
    };
    const auto expectReportIn = [](const TransferRecord& record, const char* how) {
        EXPECT_EQ(record.outcome.kind(), TransferRecord::Outcome::Kind::cancelled) << how;
        EXPECT_EQ(record.completedFiles, 2) << how;
        EXPECT_EQ(record.totalFiles, 9) << how;
        EXPECT_EQ(record.completedBytes, 200) << how;
        EXPECT_EQ(record.totalBytes, 900) << how;
    };

    const auto cancelled = std::make_shared<Reporting>();
    const auto cancelledJob = reportingJob(cancelled, true);
    queue->add(cancelledJob);
    // Waits on the future and not with waitFor, since processing events here would deliver the
    // report and remove the very situation under test.
    cancelled->reported.get_future().wait();
    queue->cancel(cancelledJob);
    ASSERT_TRUE(waitUntilEnded(cancelledJob));
    ASSERT_EQ(history->records().size(), 1);
    expectReportIn(history->records().first(), "cancelled by the user");

    // Only this job runs at the quit, so the deadline can be short: nothing else has to end within it.
    const auto stuck = std::make_shared<Reporting>();
    queue->add(reportingJob(stuck, false));
    stuck->reported.get_future().wait();
    // Nothing ends this job within the 100 ms, so its record is made at the deadline and has to
    // pick up the report that is still queued.
    queue->endAllForQuit(QDeadlineTimer(100));
    ASSERT_EQ(history->records().size(), 2);
    expectReportIn(history->records().first(), "cut at the quit's deadline");
    stuck->ends = true;
    // Its thread ends after all, and lets go of what it shared with the test.
    ASSERT_TRUE(waitFor([&] { return stuck.use_count() == 1; }));
}
