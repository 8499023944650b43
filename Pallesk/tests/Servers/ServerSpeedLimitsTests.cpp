#include "Defaults.h"
#include "LocalFileSystemProvider.h"
#include "ManualClock.h"
#include "SSHDestination.h"
#include "SavedServerStore.h"
#include "ServerSpeedLimits.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "TransferHistory.h"
#include "TransferQueue.h"
#include "WebDAVDestination.h"
#include "WebDAVFileSystemProvider.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using Direction = ServerSpeedLimits::Direction;

namespace {

// A folder of this computer under the identity of a saved server's provider, so transfers to it count as
// transfers with that server.
std::shared_ptr<LocalFileSystemProvider> providerOf(const SavedServer& server)
{
    return LocalFileSystemProvider::create(server.providerID());
}

class ServerSpeedLimitsTest : public ::testing::Test {
protected:
    Testing::TemporaryFolder folder;
    Defaults defaults{QStringLiteral("test.speed-limits"), folder.path()};
    SavedServerStore store{defaults};
    ServerSpeedLimits limits{store};
    SavedServer a{QUuid::createUuid(), QStringLiteral("A"),
                  SSHDestination{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt}};
    SavedServer b{QUuid::createUuid(), QStringLiteral("B"),
                  SSHDestination{QStringLiteral("b"), std::nullopt, std::nullopt, std::nullopt}};
    FileSystemProviderPtr local = LocalFileSystemProvider::create();

    void SetUp() override
    {
        a.downloadLimitInBytesPerSecond = 1000;
        a.uploadLimitInBytesPerSecond = 2000;
        store.addIfNew(a);
        store.addIfNew(b);
    }

    TransferRequest request(FileSystemProviderPtr source, FileSystemProviderPtr destination)
    {
        TransferRequest request;
        request.sourceProvider = std::move(source);
        request.destinationProvider = std::move(destination);
        return request;
    }
};

TEST_F(ServerSpeedLimitsTest, TransfersGetTheLimitersOfTheServersTheyTouch)
{
    EXPECT_TRUE(limits.limiter(request(local, LocalFileSystemProvider::create())).isEmpty());
    EXPECT_TRUE(limits.limiter(request(providerOf(a), providerOf(a))).isEmpty());

    const auto upload = limits.limiter(request(local, providerOf(a)));
    ASSERT_EQ(upload.size(), 1);
    EXPECT_EQ(upload[0]->bytesPerSecond(), 2000);
    // Two uploads to one server share one limiter.
    EXPECT_EQ(limits.limiter(request(local, providerOf(a)))[0], upload[0]);

    const auto across = limits.limiter(request(providerOf(a), providerOf(b)));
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
    const auto scheduleBefore = upload->state().caughtUpAt;

    SavedServer limitedB = b;
    limitedB.downloadLimitInBytesPerSecond = 5000;
    store.update(limitedB);
    QCoreApplication::processEvents();
    EXPECT_EQ(download->bytesPerSecond(), 5000);
    // An unchanged limit keeps its limiter's schedule.
    EXPECT_EQ(upload->state().caughtUpAt, scheduleBefore);

    store.remove(a);
    QCoreApplication::processEvents();
    EXPECT_EQ(upload->bytesPerSecond(), std::nullopt);
    EXPECT_EQ(limits.limiterForProvider(a.providerID(), Direction::upload), upload);
}

TEST_F(ServerSpeedLimitsTest, TheQueueHoldsAnUploadToTheLimitAndLetsItGoWhenTheLimitIsLifted)
{
    auto clock = std::make_shared<Testing::ManualClock>();
    TransferHistory history(folder.filePath(QStringLiteral("history.json")));
    TransferQueue::Services services;
    services.clock = clock;
    services.defaults = &defaults;
    services.history = &history;
    services.speedLimiters = [this](const TransferRequest& request) { return limits.limiter(request); };
    TransferQueue queue(std::move(services));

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
    while (job->state.isActive() && !deadline.hasExpired()) {
        clock->advanceSeconds(3600);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished) << job->state.errorText().toStdString();
    EXPECT_EQ(QFile(destination + QStringLiteral("/big.bin")).size(), 4 * 1024 * 1024);
}

TEST_F(ServerSpeedLimitsTest, TwoUploadsToApacheShareOneLimit)
{
    auto apache = Testing::TestServer::start(QStringLiteral("apache2"));
    const auto webDAV =
        *WebDAVDestination::parse(QStringLiteral("http://127.0.0.1:%1/").arg(apache->port(0)), std::nullopt);
    SavedServer server{QUuid::createUuid(), QStringLiteral("Apache"), webDAV};
    const qint64 limit = 400'000;
    server.uploadLimitInBytesPerSecond = limit;
    store.addIfNew(server);
    const auto provider = WebDAVFileSystemProvider::connect(webDAV, std::nullopt, std::nullopt);

    TransferHistory history(folder.filePath(QStringLiteral("history.json")));
    TransferQueue::Services services;
    services.defaults = &defaults;
    services.history = &history;
    services.speedLimiters = [this](const TransferRequest& request) { return limits.limiter(request); };
    TransferQueue queue(std::move(services));

    const qint64 size = 600'000;
    QList<TransferJobPtr> jobs;
    QElapsedTimer elapsed;
    elapsed.start();
    for (const char* name : {"one.bin", "two.bin"}) {
        TransferRequest upload = request(local, provider);
        upload.sourcePaths = {folder.write(QString::fromLatin1(name), QByteArray(size, 'y'))};
        upload.destinationFolder = QStringLiteral("/");
        jobs.append(std::make_shared<TransferJob>(upload));
        queue.add(jobs.last());
    }
    QDeadlineTimer deadline(60000);
    while ((jobs[0]->state.isActive() || jobs[1]->state.isActive()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const auto& job : jobs)
        EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished)
            << job->state.errorText().toStdString();
    // Together they took at least about their bytes over the one limit (a loose bound: the first chunk goes
    // out at once).
    EXPECT_GE(elapsed.elapsed(), 2 * size * 1000 / limit * 7 / 10);
    EXPECT_EQ(QFile(apache->filePath(QStringLiteral("dav/two.bin"))).size(), size);
}

} // namespace
