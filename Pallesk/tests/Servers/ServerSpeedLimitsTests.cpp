/*
 * Checks how transfers that touch saved servers are throttled, from choosing limiters to a queue
 * that obeys them. The fixture's limits object gives out a limiter by provider and direction, and
 * its rates come from the saved server store. Limiters are long-lived objects: a change in the
 * store alters the rate of one already handed out, so a running transfer feels it. Tests that edit
 * the store run the event loop before they look at the result.
 */
#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "ManualClock.h"
#include "SavedServerStore.h"
#include "ServerSpeedLimits.h"
#include "ServerSpeedLimitsTest.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "TransferHistory.h"
#include "TransferQueue.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;
using Direction = ServerSpeedLimits::Direction;

namespace {

TEST_F(ServerSpeedLimitsTest, TransfersGetTheLimitersOfTheServersTheyTouch)
{
    // Neither a local copy nor a copy within one server is throttled, so both get an empty list.
    EXPECT_TRUE(limits.limiter(request(local, LocalFileSystemProvider::create())).isEmpty());
    EXPECT_TRUE(limits.limiter(request(providerOf(a), providerOf(a))).isEmpty());

    const auto upload = limits.limiter(request(local, providerOf(a)));
    ASSERT_EQ(upload.size(), 1);
    EXPECT_EQ(upload[0]->bytesPerSecond(), 2000);
    // Two uploads to one server share one limiter.
    EXPECT_EQ(limits.limiter(request(local, providerOf(a)))[0], upload[0]);

    const auto across = limits.limiter(request(providerOf(a), providerOf(b)));
    // Reading from a counts as its download and writing to b as its upload, in that order. An
    // unlimited direction still gets a limiter, with no rate, so a limit set later has an object
    // to act on.
    ASSERT_EQ(across.size(), 2);
    EXPECT_EQ(across[0], limits.limiterForProvider(a.providerID(), Direction::download));
    EXPECT_EQ(across[0]->bytesPerSecond(), 1000);
    EXPECT_EQ(across[1], limits.limiterForProvider(b.providerID(), Direction::upload));
    EXPECT_EQ(across[1]->bytesPerSecond(), std::nullopt);
    EXPECT_EQ(limits.limiterForProvider(QStringLiteral("local"), Direction::upload), nullptr);
}

TEST_F(ServerSpeedLimitsTest, ExistingLimitersFollowTheSavedServersAtOnce)
{
    const auto download = limits.limiterForProvider(b.providerID(), Direction::download);
    const auto upload = limits.limiterForProvider(a.providerID(), Direction::upload);
    (void)upload->delay(500, MonotonicClock::Instant{});
    // The 500 bytes booked above give the limiter a schedule, which would be lost if the update of
    // b rebuilt or reset it.
    const auto scheduleBefore = upload->state().caughtUpAt;

    SavedServer limitedB = b;
    limitedB.downloadLimitInBytesPerSecond = 5000;
    store.update(limitedB);
    QCoreApplication::processEvents();
    EXPECT_EQ(download->bytesPerSecond(), 5000);
    // An unchanged limit keeps its limiter's schedule.
    EXPECT_EQ(upload->state().caughtUpAt, scheduleBefore);

    // Removing a server lifts its limit but keeps the limiter object, so transfers that hold it go
    // on unthrottled.
    store.remove(a);
    QCoreApplication::processEvents();
    EXPECT_EQ(upload->bytesPerSecond(), std::nullopt);
    EXPECT_EQ(limits.limiterForProvider(a.providerID(), Direction::upload), upload);
}

TEST_F(ServerSpeedLimitsTest, TheQueueHoldsAnUploadToTheLimitAndLetsItGoWhenTheLimitIsLifted)
{
    auto clock = std::make_shared<Testing::ManualClock>();
    TransferHistory history(folder.filePath(QStringLiteral("history.json")));
    // The services hold plain pointers to defaults and history, so both must outlive the queue;
    // history is declared before it for that reason.
    TransferQueue::Services services;
    services.clock = clock;
    services.defaults = &defaults;
    services.history = &history;
    services.speedLimiters = [this](const TransferRequest& request) { return limits.limiter(request); };
    TransferQueue queue(std::move(services));

    // 4 MiB is 4,194,304 bytes, about 35 minutes at 2000 bytes a second, which the manual clock
    // spares the test.
    const QString source = folder.write(QStringLiteral("src/big.bin"), QByteArray(4 * 1024 * 1024, 'x'));
    const QString destination = folder.makeFolder(QStringLiteral("dst"));
    TransferRequest copy = request(local, providerOf(a));
    copy.sourcePaths = {source};
    copy.destinationFolder = destination;
    const auto job = std::make_shared<TransferJob>(copy);
    queue.add(job);

    // At 2000 bytes a second the first chunk alone is paid for far ahead.
    ASSERT_TRUE(clock->waitForSleepers(1, 20000));
    ASSERT_TRUE(clock->lastDeadline());
    EXPECT_GT(*clock->lastDeadline() - clock->now(), durationFromSeconds(60));

    SavedServer unlimited = a;
    unlimited.uploadLimitInBytesPerSecond.reset();
    store.update(unlimited);
    QDeadlineTimer deadline(20000);
    // Each turn moves the manual clock an hour on, past the sleeper's deadline, then handles
    // events so that the new limit and the job's progress arrive. The 20 seconds are real time and
    // end the loop if the job hangs; the state check below then fails.
    while (job->state.isActive() && !deadline.hasExpired()) {
        clock->advanceSeconds(3600);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished) << job->state.errorText().toStdString();
    EXPECT_EQ(QFile(destination + QStringLiteral("/big.bin")).size(), 4 * 1024 * 1024);
}

} // namespace
