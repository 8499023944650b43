// The SFTP provider against OpenSSH's sftp on the same test sshd (started here through the test launcher):
// a 1 GiB download and upload through the transfer engine, and a listing of 10,000 entries (1,000 of them
// symbolic links). Prints "CASE: ours=S peer=S ratio=R" per case, best of three, then the peak RSS.
//   sftp_bench   (as root: the sshd script logs in the test accounts)
#include "CancellationToken.h"
#include "Error.h"
#include "HostKeys.h"
#include "LocalFileSystemProvider.h"
#include "SFTPFileSystemProvider.h"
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

double bestOfThree(const std::function<void()>& run, const std::function<void()>& reset = {})
{
    double best = 1e100;
    for (int i = 0; i < 3; ++i) {
        if (reset)
            reset();
        ::sync();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

void transfer(FileSystemProviderPtr from, const QString& path, FileSystemProviderPtr to,
              const QString& folder)
{
    TransferRequest request{TransferKind::copy, {path}, std::move(from), folder, std::move(to)};
    std::exception_ptr failure;
    std::thread job([&] {
        CurrentCancellation::Scope scope{CancellationToken()};
        TransferEngine engine(
            request, [](const TransferConflict&) { return ConflictResolution::replace; },
            [](const TransferProgress&) {}, std::make_shared<TransferPauseGate>(), {});
        try {
            engine.run();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    job.join();
    if (failure)
        std::rethrow_exception(failure);
}

// OpenSSH's sftp in batch mode with the run's own config, key and the cipher our ssh negotiates by default.
void peer(const TestServer& server, const QByteArray& batch)
{
    QProcess sftp;
    sftp.setStandardOutputFile(QProcess::nullDevice());
    sftp.start(QStringLiteral("sftp"),
               {QStringLiteral("-F"), server.filePath(QStringLiteral("ssh_config")), QStringLiteral("-i"),
                server.filePath(QStringLiteral("client_key")), QStringLiteral("-o"),
                QStringLiteral("Ciphers=chacha20-poly1305@openssh.com"), QStringLiteral("-b"),
                QStringLiteral("-"), QStringLiteral("palleskkey@test")});
    sftp.write(batch);
    sftp.closeWriteChannel();
    if (!sftp.waitForFinished(-1) || sftp.exitCode() != 0)
        throw GenericError(QStringLiteral("sftp failed: ") + QString::fromUtf8(sftp.readAllStandardError()));
}

void report(const char* name, double ours, double theirs)
{
    std::printf("%s: ours=%.3f peer=%.3f ratio=%.2f\n", name, ours, theirs, ours / theirs);
    std::fflush(stdout);
}

int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
    qunsetenv("SSH_AUTH_SOCK");
    try {
        auto server = TestServer::start(QStringLiteral("sshd"));
        QFile knownHosts(server->filePath(QStringLiteral("known_hosts")));
        if (!knownHosts.open(QIODevice::ReadOnly))
            throw GenericError(QStringLiteral("no known_hosts from the sshd script"));
        HostKeys::bestCandidate(QString::fromUtf8(knownHosts.readAll()), std::nullopt)->trust();
        const SSHDestination destination{TestServer::host(), QStringLiteral("palleskkey"),
                                         int(server->port()), server->filePath(QStringLiteral("client_key"))};
        std::shared_ptr<FileSystemProvider> sftp = SFTPFileSystemProvider::connect(destination, nullptr);
        auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));

        const QString data = server->filePath(QStringLiteral("data"));
        const QString work = data + QStringLiteral("/bench");
        QTemporaryDir localWork(QDir::currentPath() + QStringLiteral("/sftp-bench-XXXXXX"));
        shell(QStringLiteral("mkdir -p '%1/up' '%1/list' && head -c 1073741824 /dev/urandom > '%1/big.bin' "
                             "&& chmod -R a+rwX '%1'")
                  .arg(work));
        shell(QStringLiteral("mkdir -p '%1/down' '%1/up' && cp '%2/big.bin' '%1/up/big.bin'")
                  .arg(localWork.path(), work));

        const double downOurs = bestOfThree(
            [&] {
                transfer(sftp, work + QStringLiteral("/big.bin"), local,
                         localWork.path() + QStringLiteral("/down"));
            },
            [&] { QFile::remove(localWork.path() + QStringLiteral("/down/big.bin")); });
        const double downPeer = bestOfThree([&] {
            peer(*server,
                 QStringLiteral("get %1/big.bin %2/down/peer.bin\n").arg(work, localWork.path()).toUtf8());
        });
        report("download_1g", downOurs, downPeer);

        const double upOurs = bestOfThree(
            [&] {
                transfer(local, localWork.path() + QStringLiteral("/up/big.bin"), sftp,
                         work + QStringLiteral("/up"));
            },
            [&] { QFile::remove(work + QStringLiteral("/up/big.bin")); });
        const double upPeer = bestOfThree([&] {
            peer(*server,
                 QStringLiteral("put %1/up/big.bin %2/up/peer.bin\n").arg(localWork.path(), work).toUtf8());
        });
        report("upload_1g", upOurs, upPeer);

        shell(QStringLiteral("cd '%1/list' && for i in $(seq 1 9000); do : > f$i; done && for i in $(seq 1 "
                             "1000); do ln -s f$i l$i; done")
                  .arg(work));
        const double listOurs =
            bestOfThree([&] { (void)sftp->contentsOfFolder(work + QStringLiteral("/list")); });
        const double listPeer =
            bestOfThree([&] { peer(*server, QStringLiteral("ls -l %1/list\n").arg(work).toUtf8()); });
        report("list_10k", listOurs, listPeer);

        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        std::printf("peak RSS: %ld MiB\n", usage.ru_maxrss / 1024);
        shell(QStringLiteral("rm -rf '%1'").arg(work));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sftp_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
