// The S3 provider against rclone on the same s3rver (started here through the test launcher): a 1 GiB upload
// (multipart) and download through the transfer engine, a listing of 100,000 keys in one folder and the
// deletion of a folder of 10,000 objects (checked gone on both sides). rclone runs with fixed flags (16 MiB
// chunks from 16 MiB on, upload concurrency 4, path style), so like is compared with like. Prints
// "CASE: ours=S peer=S ratio=R" per case, best of three, then the peak RSS. PALLESK_S3_BENCH_BYTES, _LIST
// and _DELETE scale the cases down for a check. Last, a tree of 2,000 small files up and down against rclone
// copy (the way up best of five), each with the peak memory of ours. Then the memory of listings from the S3
// stand-in (s3rver would take hours to hold them): list_1m_rss, a folder listing of 1,000,000 keys in the
// provider a pane lists with (1000 pages), and list_endless_rss and download_endless_rss, a folder whose
// listing never ends listed and copied down until the bound of listed items (ListingProgress::mostItems) ends
// them. The tool exits 1 when a case misses its target. PALLESK_BENCH_ONLY=case,case runs only those cases.
#include "BenchmarkSupport.h"
#include "CancellationToken.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "S3Client.h"
#include "S3FileSystemProvider.h"
#include "TestServer.h"
#include "TransferEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <thread>

#include <sys/resource.h>

using namespace Pallesk;
using Testing::TestServer;

namespace {

constexpr qint64 list1mTargetMiB = 300;
constexpr qint64 endlessTargetMiB = 1024;

void transfer(FileSystemProviderPtr from, const QString& path, FileSystemProviderPtr to,
              const QString& folder)
{
    Benchmarks::runTransfer({TransferKind::copy, {path}, std::move(from), folder, std::move(to)},
                            ConflictResolution::replace);
}

void rclone(quint16 port, QStringList arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the keys given here: an AWS CA bundle or profile of the machine is no part of the comparison.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("AWS_")))
            environment.remove(name);
    }
    environment.insert("RCLONE_CONFIG_BENCH_TYPE", "s3");
    environment.insert("RCLONE_CONFIG_BENCH_PROVIDER", "Other");
    environment.insert("RCLONE_CONFIG_BENCH_ACCESS_KEY_ID", "S3RVER");
    environment.insert("RCLONE_CONFIG_BENCH_SECRET_ACCESS_KEY", "S3RVER");
    environment.insert("RCLONE_CONFIG_BENCH_ENDPOINT", QStringLiteral("http://127.0.0.1:%1").arg(port));
    environment.insert("RCLONE_CONFIG_BENCH_FORCE_PATH_STYLE", "true");
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    arguments << "--s3-chunk-size"
              << "16M"
              << "--s3-upload-cutoff"
              << "16M"
              << "--s3-upload-concurrency"
              << "4"
              << "--transfers"
              << "4"
              << "--checkers"
              << "8"
              // Every round moves the bytes again instead of finding the last round's copy up to date.
              << "--ignore-times";
    process.start(QStringLiteral("rclone"), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw GenericError(QStringLiteral("rclone failed: ") +
                           QString::fromUtf8(process.readAllStandardError()));
}

qint64 setting(const char* name, qint64 standard)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : standard;
}

// count folder markers below the folder ("folder/kN/"), eight requests at a time.
void makeKeys(S3FileSystemProvider& s3, const QString& bucket, const QString& folder, qint64 count)
{
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&, worker] {
            for (qint64 i = worker; i < count; i += 8)
                s3.createFolderMarker(bucket, folder + QStringLiteral("/k%1").arg(i));
        });
    }
    for (auto& thread : workers)
        thread.join();
}

// count empty objects below the folder, a hundred to a sub-folder ("folder/dN/kM"), eight requests at a time.
// Objects, since rclone's delete removes files and passes over folder markers; sub-folders, since s3rver
// reads the whole folder of a key after removing it, which in one flat folder of 10,000 keys costs far more
// than either client does.
void makeObjects(S3FileSystemProvider& s3, const QString& bucket, const QString& folder, qint64 count)
{
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.emplace_back([&, worker] {
            for (qint64 i = worker; i < count; i += 8) {
                S3Request request;
                request.method = "PUT";
                request.bucket = bucket;
                request.key = folder + QStringLiteral("/d%1/k%2").arg(i / 100).arg(i);
                request.body = QByteArray();
                (void)s3.client()->request(request);
            }
        });
    }
    for (auto& thread : workers)
        thread.join();
}

// A deletion that left keys behind measured less than the case asks.
void requireEmpty(S3FileSystemProvider& s3, const QString& bucket, const QString& folder, const char* side)
{
    const qsizetype left = s3.listAllObjects(bucket, folder + u'/').size();
    if (left != 0)
        throw GenericError(QStringLiteral("%1 left %2 keys of the deleted folder").arg(side).arg(left));
}

// Reports the case; false (with a line on stderr) when its ratio is over the target.
bool ratioWithin(const char* name, double ours, double peer, double target)
{
    Benchmarks::reportCase(name, ours, peer);
    if (ours / peer <= target)
        return true;
    std::fprintf(stderr, "s3_bench: %s is over its target ratio of %.2f\n", name, target);
    return false;
}

// Reports the peak memory since the last reset; false (with a line on stderr) when it reaches the target.
bool withinTarget(const char* name, qint64 targetMiB)
{
    if (Benchmarks::reportPeakMemory(name) < targetMiB)
        return true;
    std::fprintf(stderr, "s3_bench: %s is over its target of %lld MiB\n", name,
                 static_cast<long long>(targetMiB));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool missed = false;
    const qint64 bytes = setting("PALLESK_S3_BENCH_BYTES", 1024LL * 1024 * 1024);
    const qint64 listed = setting("PALLESK_S3_BENCH_LIST", 100000);
    const qint64 deleted = setting("PALLESK_S3_BENCH_DELETE", 10000);
    try {
        auto server =
            TestServer::start(QStringLiteral("s3rver"), {.environment = {"PALLESK_S3RVER_BUCKETS=bench"}});
        const quint16 port = server->port();
        S3Destination destination;
        destination.accessKeyID = QStringLiteral("S3RVER");
        destination.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(port);
        auto s3 =
            S3FileSystemProvider::connect(destination, QStringLiteral("S3RVER"), std::nullopt,
                                          QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
        auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
        QTemporaryDir work(QDir::currentPath() + QStringLiteral("/s3-bench-XXXXXX"));
        const QString big = work.path() + QStringLiteral("/up/big.bin");
        QProcess::execute(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("mkdir -p '%1/up' '%1/down' '%1/peer' && head -c %2 "
                                                  "/dev/urandom > '%3'")
                                       .arg(work.path())
                                       .arg(bytes)
                                       .arg(big)});

        if (Benchmarks::runsCase("upload_1g")) {
            const double upOurs =
                Benchmarks::bestOfThree([&] { transfer(local, big, s3, QStringLiteral("/bench/up")); });
            const double upPeer = Benchmarks::bestOfThree([&] {
                rclone(port, {"copyto", big, "bench:bench/peer/big.bin"});
            });
            missed |= !ratioWithin("upload_1g", upOurs, upPeer, 1.0);
        }
        if (Benchmarks::runsCase("download_1g")) {

            const double downOurs = Benchmarks::bestOfThree(
                [&] {
                    transfer(s3, QStringLiteral("/bench/up/big.bin"), local,
                             work.path() + QStringLiteral("/down"));
                },
                [&] { QFile::remove(work.path() + QStringLiteral("/down/big.bin")); });
            const double downPeer = Benchmarks::bestOfThree([&] {
                rclone(port,
                       {"copyto", "bench:bench/up/big.bin", work.path() + QStringLiteral("/peer/big.bin")});
            });
            missed |= !ratioWithin("download_1g", downOurs, downPeer, 1.0);
        }
        if (Benchmarks::runsCase("list_100k")) {

            makeKeys(*s3, QStringLiteral("bench"), QStringLiteral("list"), listed);
            const double listOurs =
                Benchmarks::bestOfThree([&] { (void)s3->contentsOfFolder(QStringLiteral("/bench/list")); });
            const double listPeer = Benchmarks::bestOfThree([&] {
                rclone(port, {"lsf", "bench:bench/list"});
            });
            missed |= !ratioWithin("list_100k", listOurs, listPeer, 1.2);
        }
        if (Benchmarks::runsCase("delete_10k")) {

            double deleteOurs = 1e100;
            double deletePeer = 1e100;
            for (int round = 0; round < 3; ++round) {
                makeObjects(*s3, QStringLiteral("bench"), QStringLiteral("ours"), deleted);
                makeObjects(*s3, QStringLiteral("bench"), QStringLiteral("peer"), deleted);
                QElapsedTimer timer;
                timer.start();
                s3->deleteItem(QStringLiteral("/bench/ours"));
                deleteOurs = std::min(deleteOurs, double(timer.nsecsElapsed()) / 1e9);
                timer.restart();
                rclone(port, {"delete", "bench:bench/peer"});
                deletePeer = std::min(deletePeer, double(timer.nsecsElapsed()) / 1e9);
                requireEmpty(*s3, QStringLiteral("bench"), QStringLiteral("ours"), "ours");
                requireEmpty(*s3, QStringLiteral("bench"), QStringLiteral("peer"), "rclone");
            }
            missed |= !ratioWithin("delete_10k", deleteOurs, deletePeer, 1.0);
        }

        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("peak RSS: %ld MiB\n", usage.ru_maxrss / 1024);

        const QString tree = work.path() + QStringLiteral("/tree");
        Benchmarks::writeSmallFileTree(tree);
        QDir().mkpath(work.path() + QStringLiteral("/down2k"));
        QDir().mkpath(work.path() + QStringLiteral("/peerdown"));
        const auto removeKeys = [&](const QString& path) {
            if (s3->existingItem(path))
                s3->deleteItem(path);
        };
        if (Benchmarks::runsCase("upload_2k_small")) {
            // s3rver's pace over 2,000 small writes varies by a third from round to round (its collector, the
            // store's folders of the round before): best of five on both sides.
            constexpr int smallRounds = 5;
            Benchmarks::resetPeakMemory();
            const double oursTime = Benchmarks::bestOf(
                smallRounds, [&] { transfer(local, tree, s3, QStringLiteral("/bench/up2k")); },
                [&] { removeKeys(QStringLiteral("/bench/up2k/tree")); });
            const double peerTime = Benchmarks::bestOf(
                smallRounds,
                [&] {
                    rclone(port, {"copy", tree, "bench:bench/peerup/tree"});
                },
                [&] { removeKeys(QStringLiteral("/bench/peerup/tree")); });
            missed |= !ratioWithin("upload_2k_small", oursTime, peerTime, 0.5);
            Benchmarks::reportPeakMemory("upload_2k_small_peak");
        }
        if (Benchmarks::runsCase("download_2k_small")) {
            transfer(local, tree, s3, QStringLiteral("/bench/src"));
            Benchmarks::resetPeakMemory();
            const double oursTime = Benchmarks::bestOfThree(
                [&] {
                    transfer(s3, QStringLiteral("/bench/src/tree"), local,
                             work.path() + QStringLiteral("/down2k"));
                },
                [&] { QDir(work.path() + QStringLiteral("/down2k/tree")).removeRecursively(); });
            const double peerTime = Benchmarks::bestOfThree(
                [&] {
                    rclone(port,
                           {"copy", "bench:bench/src/tree", work.path() + QStringLiteral("/peerdown/tree")});
                },
                [&] { QDir(work.path() + QStringLiteral("/peerdown/tree")).removeRecursively(); });
            Benchmarks::reportCase("download_2k_small", oursTime, peerTime);
            Benchmarks::reportPeakMemory("download_2k_small_peak");
        }
        std::unique_ptr<TestServer> standIn;
        std::shared_ptr<S3FileSystemProvider> listed;
        const auto connectToStandIn = [&] {
            if (listed)
                return;
            standIn = TestServer::start(QStringLiteral(PALLESK_S3_TEST_SERVERS "/s3-standin.sh"));
            S3Destination served;
            served.accessKeyID = QStringLiteral("S3RVER");
            served.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(standIn->port());
            served.bucket = QStringLiteral("endless");
            listed =
                S3FileSystemProvider::connect(served, QStringLiteral("S3RVER"), std::nullopt,
                                              QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent"));
        };
        if (Benchmarks::runsCase("list_1m_rss")) {
            constexpr qsizetype keys = 1'000'000;
            connectToStandIn();
            Benchmarks::resetPeakMemory();
            const qsizetype count =
                listed->contentsOfFolder(QStringLiteral("/endless/count-%1").arg(keys)).size();
            if (count != keys)
                throw GenericError(QStringLiteral("the listing held %1 items").arg(count));
            missed |= !withinTarget("list_1m_rss", list1mTargetMiB);
        }
        // A folder whose listing never ends (1000 new keys a page) listed, and copied down, until the bound
        // of listed items ends it.
        const auto endsAtTheBound = [&](const std::function<void()>& work) {
            try {
                work();
            } catch (const FileSystemProviderError& error) {
                if (error.reason() == ListingProgress::tooManyItemsReason())
                    return;
                throw;
            }
            throw GenericError(QStringLiteral("the endless listing ended without its error"));
        };
        if (Benchmarks::runsCase("list_endless_rss")) {
            connectToStandIn();
            Benchmarks::resetPeakMemory();
            endsAtTheBound([&] { (void)listed->contentsOfFolder(QStringLiteral("/endless/growing")); });
            missed |= !withinTarget("list_endless_rss", endlessTargetMiB);
        }
        if (Benchmarks::runsCase("download_endless_rss")) {
            connectToStandIn();
            const QString into = work.path() + QStringLiteral("/endless");
            QDir().mkpath(into);
            Benchmarks::resetPeakMemory();
            endsAtTheBound([&] { transfer(listed, QStringLiteral("/endless/growing"), local, into); });
            missed |= !withinTarget("download_endless_rss", endlessTargetMiB);
            if (!QDir(into).isEmpty())
                throw GenericError(QStringLiteral("the endless download wrote files"));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "s3_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return missed ? 1 : 0;
}
