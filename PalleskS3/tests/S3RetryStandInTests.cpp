// Requests that S3 asks to be sent again (500, 502, 503, 504, or a connection closed before any byte of the
// answer), against the stand-in's flaky buckets (tests/servers/s3-standin.cjs): no real server fails on
// demand.
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "S3Client.h"
#include "S3Error.h"
#include "S3ErrorCapture.h"
#include "S3TestConnection.h"
#include "TemporaryFolder.h"
#include "TestServer.h"
#include "TransferTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Pallesk;
using namespace Pallesk::Testing;
using namespace std::chrono_literals;

namespace {

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));

QStringList logLines(const QString& needle)
{
    QFile file(standIn->server().filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.contains(needle))
            lines.append(line);
    }
    return lines;
}

class S3Retry : public ::testing::Test {
protected:
    void TearDown() override
    {
        QFile unexpected(standIn->server().filePath(QStringLiteral("unexpected.log")));
        EXPECT_FALSE(unexpected.exists())
            << (unexpected.open(QIODevice::ReadOnly) ? unexpected.readAll().toStdString() : std::string());
    }

    // Small parts and ranges, so that a file of a few KiB goes in several, and short waits between tries.
    [[nodiscard]] static std::shared_ptr<S3FileSystemProvider> connect(int tries = 5)
    {
        S3Limits limits;
        limits.partSize = 1024;
        limits.chunkSize = 1000;
        auto provider = connectToLoopback(standIn->server().port(), std::nullopt, limits);
        S3Retries retries;
        retries.tries = tries;
        retries.firstWait = 10ms;
        retries.longestWait = 40ms;
        provider->client()->setRetries(retries);
        return provider;
    }
};

void writeWhole(FileSystemProvider& provider, const QString& path, const QByteArray& bytes)
{
    // Unsized, so that the writer keeps its small parts.
    auto writer = provider.makeWriter(path);
    for (qsizetype at = 0; at < bytes.size(); at += 700)
        writer->write(bytes.mid(at, 700));
    writer->finish();
}

QByteArray readWhole(FileSystemProvider& provider, const QString& path)
{
    QByteArray contents;
    auto stream = provider.readContents(path);
    while (auto chunk = stream->next())
        contents.append(*chunk);
    return contents;
}

} // namespace

TEST_F(S3Retry, EveryRequestThatMayGoTwiceIsSentAgainUntilItPasses)
{
    const auto provider = connect();
    const QByteArray big = patternBytes(5000);
    // Each distinct request of these buckets fails its first tries: 2, 1, 2, 1 and 2 (the connection
    // closed before any answer; libcurl itself sends once more on a reused connection).
    for (const QString kind : {"500-2", "502-1", "503-2", "504-1", "reset-2"}) {
        const QString bucket = QStringLiteral("flaky-") + kind;
        SCOPED_TRACE(bucket.toStdString());
        const QString folder = u'/' + bucket + QStringLiteral("/in");
        writeWhole(*provider, folder + QStringLiteral("/small.txt"), "small");
        writeWhole(*provider, folder + QStringLiteral("/big.bin"), big);
        for (int i = 0; i < 4; ++i)
            writeWhole(*provider, folder + QStringLiteral("/f%1").arg(i), "f");
        EXPECT_EQ(provider->item(folder + QStringLiteral("/small.txt")).sizeInBytes, 5);
        EXPECT_EQ(provider->contentsOfFolder(folder).size(), 6) << "listed three to a page";

        // Through the engine, as a download: whole, and its progress never went back.
        TemporaryFolder local;
        const auto run = runEngine(makeRequest(TransferKind::copy, {folder + QStringLiteral("/big.bin")},
                                               provider, local.path(), LocalFileSystemProvider::create()));
        ASSERT_FALSE(run.error) << run.errorText().toStdString();
        EXPECT_EQ(readLocalFile(local.filePath(QStringLiteral("big.bin"))), big);
        qint64 reached = 0;
        for (const auto& report : run.reports) {
            EXPECT_GE(report.completedBytes, reached);
            reached = report.completedBytes;
        }
        EXPECT_EQ(reached, big.size());

        const QString copy = u'/' + bucket + QStringLiteral("/copy.bin");
        provider->copyItem(folder + QStringLiteral("/big.bin"), copy, {});
        EXPECT_EQ(readWhole(*provider, copy), big);
        provider->deleteItem(copy);
        provider->deleteItem(folder);
        EXPECT_FALSE(provider->existingItem(folder));
        EXPECT_FALSE(provider->existingItem(copy));

        // Every kind of request met its failures before it passed.
        const QString failed = QStringLiteral("FLAKY ") + kind.section(u'-', 0, 0) + u' ';
        for (const QString request :
             {"PUT /B/in/small.txt", "PUT /B/in/big.bin?partNumber=", "HEAD /B/in/small.txt", "GET /B?",
              "GET /B/in/big.bin", "PUT /B/copy.bin", "GET /B/copy.bin", "DELETE /B/copy.bin",
              "POST /B?delete"}) {
            EXPECT_FALSE(
                logLines(failed + QString(request).replace(QStringLiteral("/B"), u'/' + bucket)).isEmpty())
                << request.toStdString();
        }
    }
}

TEST_F(S3Retry, ARequestRefusedAfterItsLastTryOrThatMayNotGoTwiceFailsNamingTheItem)
{
    const auto provider = connect(3);
    const QString busy =
        QStringLiteral("The server is too busy to carry out the request (HTTP 503). Try again "
                       "in a few minutes.");
    const QString failed = QStringLiteral("The server couldn’t carry out the request (HTTP 500). Try again "
                                          "later; if it keeps failing, the service may be having trouble.");
    // Refused every time: after exactly the tries, the item and what to do.
    auto error = providerErrorOf([&] { (void)provider->contentsOfFolder(QStringLiteral("/flaky-503-9/x")); });
    EXPECT_EQ(error.description(), QStringLiteral("“x” couldn’t be accessed. ") + busy);
    EXPECT_EQ(logLines("FLAKY 503 GET /flaky-503-9?").size(), 3);
    // A look-up is a HEAD first, whose answer has nothing to tell but its status.
    error = providerErrorOf([&] { (void)provider->item(QStringLiteral("/flaky-500-9/report.pdf")); });
    EXPECT_EQ(error.description(), QStringLiteral("“report.pdf” couldn’t be accessed. ") + failed);
    EXPECT_EQ(logLines("FLAKY 500 HEAD /flaky-500-9/report.pdf").size(), 3);

    // A Retry-After longer than any wait taken: no second try.
    error =
        providerErrorOf([&] { (void)provider->contentsOfFolder(QStringLiteral("/flaky-503after90-1/x")); });
    EXPECT_EQ(error.reason(), busy);
    EXPECT_EQ(logLines("FLAKY 503after90 GET /flaky-503after90-1?").size(), 1);

    // The start of a multipart upload would make a second upload; a conditional write would find its own
    // object the second time. Neither goes twice.
    error = providerErrorOf(
        [&] { writeWhole(*provider, QStringLiteral("/flakystart-500-1/up.bin"), patternBytes(3000)); });
    EXPECT_EQ(error.description(), QStringLiteral("“up.bin” couldn’t be accessed. ") + failed);
    EXPECT_EQ(logLines("FLAKY 500 POST /flakystart-500-1/up.bin?uploads=").size(), 1);
    error = providerErrorOf([&] { provider->createEmptyFile(QStringLiteral("/flaky-500-1/new.txt")); });
    EXPECT_EQ(error.reason(), failed);
    EXPECT_EQ(logLines("PUT /flaky-500-1/new.txt ").size(), 1);
    EXPECT_EQ(logLines("FLAKY 500 HEAD /flaky-500-1/new.txt").size(), 1) << "its look-up went again";
}

TEST_F(S3Retry, ACopyWhoseSuccessHoldsAnErrorIsTriedAgainOrFailsInWords)
{
    // S3 fails a copy it has begun with 200, white space and an Error document. InternalError and SlowDown
    // are its 500 and 503: sent again until the copy is made.
    const auto provider = connect(3);
    for (const QString kind : {"200internal", "200slowdown"}) {
        const QString bucket = QStringLiteral("/flaky-") + kind + QStringLiteral("-2");
        writeWhole(*provider, bucket + QStringLiteral("/a.txt"), "the copied file");
        provider->copyItem(bucket + QStringLiteral("/a.txt"), bucket + QStringLiteral("/b.txt"), {});
        EXPECT_EQ(readWhole(*provider, bucket + QStringLiteral("/b.txt")), QByteArray("the copied file"));
        EXPECT_EQ(logLines(QStringLiteral("FLAKY ") + kind + QStringLiteral(" PUT ") + bucket +
                           QStringLiteral("/b.txt"))
                      .size(),
                  2);
    }

    // Refused after the last try, or with any other code: in words for the item, nothing left behind.
    const struct {
        const char* bucket;
        int tries;
        const char* reason;
        std::optional<const char*> details;
    } cases[] = {
        {"flaky-200internal-9", 3,
         "The server couldn’t carry out the request (InternalError). Try again later; if it keeps failing, "
         "the "
         "service may be having trouble.",
         std::nullopt},
        {"flaky-200slowdown-9", 3,
         "The server is too busy to carry out the request (SlowDown). Try again in a few minutes.",
         std::nullopt},
        {"flaky-200denied-9", 1, "The server took the request, then reported that it failed.",
         "AccessDenied: Access Denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bucket);
        const QString bucket = u'/' + QString::fromLatin1(c.bucket);
        writeWhole(*provider, bucket + QStringLiteral("/a.txt"), "the copied file");
        const auto error = providerErrorOf([&] {
            provider->copyItem(bucket + QStringLiteral("/a.txt"), bucket + QStringLiteral("/b.txt"), {});
        });
        EXPECT_EQ(error.description(),
                  QStringLiteral("“a.txt” couldn’t be accessed. ") + QString::fromUtf8(c.reason));
        EXPECT_EQ(error.details(), c.details ? std::optional(QString::fromUtf8(*c.details)) : std::nullopt);
        EXPECT_EQ(logLines(QStringLiteral("FLAKY ") + QString::fromLatin1(c.bucket).section(u'-', 1, 1) +
                           QStringLiteral(" PUT ") + bucket + QStringLiteral("/b.txt"))
                      .size(),
                  c.tries);
        EXPECT_FALSE(provider->existingItem(bucket + QStringLiteral("/b.txt")));
    }
}

TEST_F(S3Retry, TheWaitForTheNextTryHonoursRetryAfterAndEndsAtOnceWithACancel)
{
    const auto provider = connect();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(provider->contentsOfFolder(QStringLiteral("/flaky-503after1-1/x")).isEmpty());
    EXPECT_GE(timer.elapsed(), 1000) << "sent again before the Retry-After of one second";

    writeWhole(*provider, QStringLiteral("/flaky-500-0/source.txt"), "source");
    const struct {
        const char* what;
        const char* request;
        std::function<void()> work;
    } cases[] = {
        {"a listing", "GET /flaky-503after20-1?",
         [&] { (void)provider->contentsOfFolder(QStringLiteral("/flaky-503after20-1/x")); }},
        // A CopyObject runs to its answer whatever its job does, but the wait after a refusal ends with it.
        {"a server copy", "PUT /flaky-503after20-1/copy.txt",
         [&] {
             provider->copyObject(QStringLiteral("flaky-500-0"), QStringLiteral("source.txt"), std::nullopt,
                                  6, QStringLiteral("flaky-503after20-1"), QStringLiteral("copy.txt"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString failed = QStringLiteral("FLAKY 503after20 ") + QString::fromLatin1(c.request);
        CancellationToken job;
        std::exception_ptr failure;
        std::thread worker([&] {
            CurrentCancellation::Scope scope(job);
            try {
                c.work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        for (int wait = 0; wait < 3000 && logLines(failed).isEmpty(); ++wait)
            QThread::msleep(10);
        EXPECT_EQ(logLines(failed).size(), 1);
        // Refused: the worker goes on to wait the twenty seconds of the Retry-After. Nothing outside marks
        // the moment the answer has been read and the wait begun (both sleep in a poll), so it is given a
        // tenth of a second; a cancel that comes sooner lands on the wait's start, which ends it as well.
        QThread::msleep(100);
        timer.restart();
        job.cancel();
        worker.join();
        EXPECT_LT(timer.elapsed(), 10000) << "the wait went on after the cancel";
        EXPECT_TRUE(isCancellation(failure));
    }
}
