// The speed limit of a saved WebDAV server, once against apache with a loose lower bound.
#include "ServerSpeedLimitsTest.h"
#include "TestServer.h"
#include "TransferHistory.h"
#include "TransferQueue.h"
#include "WebDAVDestination.h"
#include "WebDAVFileSystemProvider.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace Pallesk;
using namespace Pallesk::Testing;

namespace {

// Both uploads go to one saved server, so its limit of 400,000 bytes a second has to cover them
// together and not each alone.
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
    // The queue asks for limiters by request. The two requests have the same destination provider,
    // which is how they can come to share a limit.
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
    // The loop keeps handling events while either job is active. If a minute passes it ends
    // anyway, and the check for finished jobs below reports the one that hangs.
    QDeadlineTimer deadline(60000);
    while ((jobs[0]->state.isActive() || jobs[1]->state.isActive()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const auto& job : jobs)
        EXPECT_EQ(job->state.kind(), TransferJob::State::Kind::finished)
            << job->state.errorText().toStdString();
    // Together they took at least about their bytes over the one limit (a loose bound: the first chunk goes
    // out at once).
    EXPECT_GE(elapsed.elapsed(), 2 * size * 1000 / limit * 7 / 10);
    // Read from the server's own folder on disk, so this shows that the whole file arrived and not
    // only that the job says so.
    EXPECT_EQ(QFile(apache->filePath(QStringLiteral("dav/two.bin"))).size(), size);
}

} // namespace
