// The FTP provider against the curl command on the same test vsftpd (started here through the test launcher):
// a 1 GiB download and upload through the transfer engine, a listing of one folder of 10,000 files, and a
// tree of 2,000 small files up and down against lftp's mirror (mirror -R up), each with the peak memory of
// ours, also on a server whose passive range has only four ports (the cases ending in "_4ports"). Prints
// "CASE: ours=S peer=S ratio=R" per case, best of three, then how far our resident memory grew during the 1
// GiB copies; exits with 2 when a small-file case takes more than half its peer's time.
// PALLESK_BENCH_ONLY=case,case runs only those cases. With the argument list_1m it lists one folder of
// 1,000,000 files instead (once each) and prints the process's peak resident memory beside the times (goal:
// under 400 MiB); a process of its own, so that the peak is the listing's. With the argument
// list_endless_rss it lists instead a folder whose MLSD never ends (the stand-in
// PalleskFTP/tests/standins/endless-ftp.sh, no vsftpd) until the bound of listed items
// (ListingProgress::mostItems) ends it, and prints our peak resident memory (target: under 1 GiB; no peer
// lists such a folder to its end); it exits 1 when the target is missed.
//   ftp_bench [list_1m|list_endless_rss]   (as root: the vsftpd script logs in the test accounts)
#include "BenchmarkSupport.h"
#include "CancellationToken.h"
#include "Error.h"
#include "FTPFileSystemProvider.h"
#include "FileSystemProviderError.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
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

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Pallesk;
using Testing::TestServer;

namespace {

void transfer(FileSystemProviderPtr from, const QString& path, FileSystemProviderPtr to,
              const QString& folder)
{
    Benchmarks::runTransfer({TransferKind::copy, {path}, std::move(from), folder, std::move(to)},
                            ConflictResolution::replace);
}

QString ftpURL(const TestServer& server, const QString& path)
{
    return QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port(0)) + QStringLiteral("%2F") + path.mid(1);
}

// The curl command with the test account.
void peer(const QStringList& arguments)
{
    QProcess curl;
    curl.setStandardOutputFile(QProcess::nullDevice());
    curl.start(
        QStringLiteral("curl"),
        QStringList{QStringLiteral("-sS"), QStringLiteral("-u"),
                    QStringLiteral("%1:%2").arg(QString::fromLatin1(Testing::passwordAccount.name),
                                                QString::fromLatin1(Testing::passwordAccount.password))} +
            arguments);
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        throw GenericError(QStringLiteral("curl failed: ") + QString::fromUtf8(curl.readAllStandardError()));
}

// lftp with the test account, running the commands and quitting.
void lftp(const TestServer& server, const QString& commands)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("lftp"),
                  {QStringLiteral("-u"),
                   QStringLiteral("%1,%2").arg(QString::fromLatin1(Testing::passwordAccount.name),
                                               QString::fromLatin1(Testing::passwordAccount.password)),
                   QStringLiteral("-p"), QString::number(server.port(0)), QStringLiteral("-e"),
                   QStringLiteral("set ftp:ssl-allow no; ") + commands + QStringLiteral("; quit"),
                   QStringLiteral("127.0.0.1")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw GenericError(QStringLiteral("lftp failed: ") +
                           QString::fromUtf8(process.readAllStandardError()));
}

int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

long peakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void makeEmptyFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const auto path = (folder + QStringLiteral("/f%1").arg(i)).toLocal8Bit();
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            throw GenericError(QStringLiteral("Couldn’t make ") + QString::fromLocal8Bit(path));
        ::close(descriptor);
    }
}

// One folder of 10^6 files: the time of one listing each, and our peak memory.
void listMillion(const TestServer& server, FileSystemProvider& ftp, const QString& work)
{
    constexpr int count = 1000000;
    const auto folder = work + QStringLiteral("/million");
    makeEmptyFiles(folder, count);
    const long before = peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    const auto items = ftp.contentsOfFolder(folder);
    const double ours = double(timer.nsecsElapsed()) / 1e9;
    const long peak = peakResidentKiB();
    if (items.size() != count)
        throw GenericError(QStringLiteral("listed %1 of %2 files").arg(items.size()).arg(count));
    timer.restart();
    peer({ftpURL(server, folder + QLatin1Char('/'))});
    const double theirs = double(timer.nsecsElapsed()) / 1e9;
    Benchmarks::reportCase("list_1m", ours, theirs);
    std::printf("peak RSS during list_1m: %ld MiB (%ld MiB before the listing; goal: under 400 MiB)\n",
                peak / 1024, before / 1024);
}

constexpr double smallFileTarget = 0.5;
constexpr qint64 endlessTargetMiB = 1024;

FTPDestination destinationOf(const TestServer& server)
{
    FTPDestination destination;
    destination.host = TestServer::host();
    destination.port = server.port(0);
    destination.username = QString::fromLatin1(Testing::passwordAccount.name);
    destination.security = FTPSecurity::none;
    return destination;
}

QString password()
{
    return QString::fromLatin1(Testing::passwordAccount.password);
}

// A folder whose MLSD never ends (new names as fast as they go), listed until the bound ends it: whether the
// peak stayed under the target.
bool listEndless()
{
    auto standIn = TestServer::start(QStringLiteral(PALLESK_FTP_STANDINS "/endless-ftp.sh"));
    const auto provider = FTPFileSystemProvider::connect(destinationOf(*standIn), password(), std::nullopt);
    Benchmarks::resetPeakMemory();
    try {
        (void)provider->contentsOfFolder(QStringLiteral("/endless"));
        throw GenericError(QStringLiteral("the endless listing ended without its error"));
    } catch (const FileSystemProviderError& error) {
        if (error.reason() != ListingProgress::tooManyItemsReason())
            throw;
    }
    if (Benchmarks::reportPeakMemory("list_endless_rss") < endlessTargetMiB)
        return true;
    std::fprintf(stderr, "ftp_bench: list_endless_rss is over its target of %lld MiB\n",
                 static_cast<long long>(endlessTargetMiB));
    return false;
}

// upload_2k_small and download_2k_small (with the suffix) against lftp's mirror on the server: whether a
// ratio missed the target.
bool smallFileCases(const char* suffix, const TestServer& server, const FileSystemProviderPtr& ftp,
                    const FileSystemProviderPtr& local, const QString& tree, const QString& work,
                    const QString& localWork)
{
    bool missed = false;
    const auto report = [&](const QByteArray& name, double ours, double peer) {
        Benchmarks::reportCase(name.constData(), ours, peer);
        missed = missed || ours / peer > smallFileTarget;
    };
    shell(QStringLiteral("mkdir -p '%1/up2k' '%1/peerup' '%1/src' && cp -r '%2' '%1/src/tree' && mkdir -p "
                         "'%3/down2k' '%3/peerdown' && chmod -R a+rwX '%1'")
              .arg(work, tree, localWork));
    const QByteArray up = QByteArray("upload_2k_small") + suffix;
    const QByteArray down = QByteArray("download_2k_small") + suffix;
    if (Benchmarks::runsCase(up.constData())) {
        Benchmarks::resetPeakMemory();
        const double oursTime =
            Benchmarks::bestOfThree([&] { transfer(local, tree, ftp, work + QStringLiteral("/up2k")); },
                                    [&] { shell(QStringLiteral("rm -rf '%1/up2k/tree'").arg(work)); });
        const double peerTime = Benchmarks::bestOfThree(
            [&] { lftp(server, QStringLiteral("mirror -R '%1' '%2/peerup/tree'").arg(tree, work)); },
            [&] { shell(QStringLiteral("rm -rf '%1/peerup/tree'").arg(work)); });
        report(up, oursTime, peerTime);
        Benchmarks::reportPeakMemory((up + "_peak").constData());
    }
    if (Benchmarks::runsCase(down.constData())) {
        Benchmarks::resetPeakMemory();
        const double oursTime = Benchmarks::bestOfThree(
            [&] {
                transfer(ftp, work + QStringLiteral("/src/tree"), local,
                         localWork + QStringLiteral("/down2k"));
            },
            [&] { shell(QStringLiteral("rm -rf '%1/down2k/tree'").arg(localWork)); });
        const double peerTime = Benchmarks::bestOfThree(
            [&] {
                lftp(server, QStringLiteral("mirror '%1/src/tree' '%2/peerdown/tree'").arg(work, localWork));
            },
            [&] { shell(QStringLiteral("rm -rf '%1/peerdown/tree'").arg(localWork)); });
        report(down, oursTime, peerTime);
        Benchmarks::reportPeakMemory((down + "_peak").constData());
    }
    shell(QStringLiteral("rm -rf '%1/down2k' '%1/peerdown'").arg(localWork));
    return missed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        if (argc > 1 && QByteArray(argv[1]) == "list_endless_rss")
            return listEndless() ? 0 : 1;
        auto server = TestServer::start(QStringLiteral("vsftpd"));
        std::shared_ptr<FileSystemProvider> ftp =
            FTPFileSystemProvider::connect(destinationOf(*server), password(), std::nullopt);
        auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));

        const QString work = server->filePath(QStringLiteral("data")) + QStringLiteral("/bench");
        if (argc > 1 && QByteArray(argv[1]) == "list_1m") {
            listMillion(*server, *ftp, work);
            return 0;
        }
        QTemporaryDir localWork(QDir::currentPath() + QStringLiteral("/ftp-bench-XXXXXX"));
        shell(QStringLiteral("mkdir -p '%1/up' '%1/list' && head -c 1073741824 /dev/urandom > '%1/big.bin' "
                             "&& chmod -R a+rwX '%1'")
                  .arg(work));
        shell(QStringLiteral("mkdir -p '%1/down' '%1/up' && cp '%2/big.bin' '%1/up/big.bin'")
                  .arg(localWork.path(), work));

        const long before = residentKiB();
        if (Benchmarks::runsCase("download_1g")) {
            const double downOurs = Benchmarks::bestOfThree(
                [&] {
                    transfer(ftp, work + QStringLiteral("/big.bin"), local,
                             localWork.path() + QStringLiteral("/down"));
                },
                [&] { QFile::remove(localWork.path() + QStringLiteral("/down/big.bin")); });
            const double downPeer = Benchmarks::bestOfThree([&] {
                peer({QStringLiteral("-o"), localWork.path() + QStringLiteral("/down/peer.bin"),
                      ftpURL(*server, work + QStringLiteral("/big.bin"))});
            });
            Benchmarks::reportCase("download_1g", downOurs, downPeer);
        }
        if (Benchmarks::runsCase("upload_1g")) {

            const double upOurs = Benchmarks::bestOfThree(
                [&] {
                    transfer(local, localWork.path() + QStringLiteral("/up/big.bin"), ftp,
                             work + QStringLiteral("/up"));
                },
                [&] { QFile::remove(work + QStringLiteral("/up/big.bin")); });
            const double upPeer = Benchmarks::bestOfThree([&] {
                peer({QStringLiteral("-T"), localWork.path() + QStringLiteral("/up/big.bin"),
                      ftpURL(*server, work + QStringLiteral("/up/peer.bin"))});
            });
            Benchmarks::reportCase("upload_1g", upOurs, upPeer);
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("memory growth during the 1 GiB copies: %ld MiB (peak RSS %ld MiB)\n",
                    (usage.ru_maxrss - before) / 1024, usage.ru_maxrss / 1024);

        if (Benchmarks::runsCase("list_10k")) {
            shell(QStringLiteral("cd '%1/list' && for i in $(seq 1 10000); do : > f$i; done").arg(work));
            const double listOurs =
                Benchmarks::bestOfThree([&] { (void)ftp->contentsOfFolder(work + QStringLiteral("/list")); });
            const double listPeer =
                Benchmarks::bestOfThree([&] { peer({ftpURL(*server, work + QStringLiteral("/list/"))}); });
            Benchmarks::reportCase("list_10k", listOurs, listPeer);
        }

        const QString tree = localWork.path() + QStringLiteral("/tree");
        Benchmarks::writeSmallFileTree(tree);
        bool missed = smallFileCases("", *server, ftp, local, tree, work, localWork.path());
        // The same on a server whose passive range has four ports, which several files in flight (and the
        // walk's listings beside them) can use up at once.
        {
            auto narrow = TestServer::start(QStringLiteral("vsftpd"), {.portRange = 8});
            std::shared_ptr<FileSystemProvider> narrowFTP =
                FTPFileSystemProvider::connect(destinationOf(*narrow), password(), std::nullopt);
            const QString narrowWork = narrow->filePath(QStringLiteral("data")) + QStringLiteral("/bench");
            shell(QStringLiteral("mkdir -p '%1' && chmod a+rwX '%1'").arg(narrowWork));
            missed =
                smallFileCases("_4ports", *narrow, narrowFTP, local, tree, narrowWork, localWork.path()) ||
                missed;
        }
        if (missed) {
            shell(QStringLiteral("rm -rf '%1'").arg(work));
            std::fprintf(stderr, "ftp_bench: a small-file case took more than %.1f of its peer's time\n",
                         smallFileTarget);
            return 2;
        }
        shell(QStringLiteral("rm -rf '%1'").arg(work));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ftp_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
