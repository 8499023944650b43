// The SFTP provider against OpenSSH's sftp on the same test sshd (started here through the test launcher):
// a tree of 2,000 small files up and down through the transfer engine (against put -r and get -r, each with
// the peak memory of ours), a 1 GiB download and upload, and a listing of 10,000 entries (1,000 of them
// symbolic links). Prints "CASE: ours=S peer=S ratio=R" per case, best of three, then the peak RSS.
// PALLESK_BENCH_ONLY=case,case runs only those cases. With the argument list_endless_rss it lists instead a
// folder whose READDIR never ends (the stand-in tests/standins/endless-sftp-server.py over pipes, no sshd)
// until the bound of listed items (ListingProgress::mostItems) ends it, and prints our peak resident memory
// (target: under 1 GiB; no peer lists such a folder to its end); it exits 1 when the target is missed.
//   sftp_bench [list_endless_rss]   (as root: the sshd script logs in the test accounts)
#include "BenchmarkSupport.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "HostKeys.h"
#include "ListingProgress.h"
#include "LocalFileSystemProvider.h"
#include "SFTPConnectionError.h"
#include "SFTPFileSystemProvider.h"
#include "TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Pallesk;
using Testing::TestServer;
using namespace Pallesk::Benchmarks;

namespace {

void transfer(FileSystemProviderPtr from, const QString& path, FileSystemProviderPtr to,
              const QString& folder)
{
    runTransfer({TransferKind::copy, {path}, std::move(from), folder, std::move(to)},
                ConflictResolution::replace);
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

int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

constexpr qint64 endlessTargetMiB = 1024;

// A folder whose READDIR never ends (1000 new names a page), listed until the bound ends it: whether the
// peak stayed under the target.
bool listEndless()
{
    auto connection = SFTPConnection::start(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(PALLESK_SFTP_STANDINS "/endless-sftp-server.py")},
        std::nullopt,
        [](const QString&) { return std::make_exception_ptr(SFTPConnectionError::connectionClosed()); });
    const auto provider = SFTPFileSystemProvider::open(std::move(connection), std::nullopt);
    resetPeakMemory();
    try {
        (void)provider->contentsOfFolder(QStringLiteral("/srv/endless"));
        throw GenericError(QStringLiteral("the endless listing ended without its error"));
    } catch (const FileSystemProviderError& error) {
        if (error.reason() != ListingProgress::tooManyItemsReason())
            throw;
    }
    if (reportPeakMemory("list_endless_rss") < endlessTargetMiB)
        return true;
    std::fprintf(stderr, "sftp_bench: list_endless_rss is over its target of %lld MiB\n",
                 static_cast<long long>(endlessTargetMiB));
    return false;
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
        if (argc > 1 && QByteArray(argv[1]) == "list_endless_rss")
            return listEndless() ? 0 : 1;
        auto server = TestServer::start(QStringLiteral("sshd"));
        QFile knownHosts(server->filePath(QStringLiteral("known_hosts")));
        if (!knownHosts.open(QIODevice::ReadOnly))
            throw GenericError(QStringLiteral("no known_hosts from the sshd script"));
        HostKeys::bestCandidate(QString::fromUtf8(knownHosts.readAll()), std::nullopt)->trust();
        const SSHDestination destination{TestServer::host(), QStringLiteral("palleskkey"),
                                         int(server->port()), server->filePath(QStringLiteral("client_key"))};
        auto connected = SFTPFileSystemProvider::connect(destination, nullptr);
        if (const int streams = qEnvironmentVariableIntValue("PALLESK_BENCH_STREAMS"); streams > 0)
            connected->setStreamLimit(size_t(streams));
        std::shared_ptr<FileSystemProvider> sftp = connected;
        auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));

        const QString data = server->filePath(QStringLiteral("data"));
        const QString work = data + QStringLiteral("/bench");
        QTemporaryDir localWork(QDir::currentPath() + QStringLiteral("/sftp-bench-XXXXXX"));
        shell(QStringLiteral("mkdir -p '%1/up' '%1/list' && head -c 1073741824 /dev/urandom > '%1/big.bin' "
                             "&& chmod -R a+rwX '%1'")
                  .arg(work));
        shell(QStringLiteral("mkdir -p '%1/down' '%1/up' && cp '%2/big.bin' '%1/up/big.bin'")
                  .arg(localWork.path(), work));

        const QString tree = localWork.path() + QStringLiteral("/tree");
        writeSmallFileTree(tree);
        shell(
            QStringLiteral("mkdir -p '%1/up2k' '%1/peerup' '%1/src' && cp -r '%2' '%1/src/tree' && mkdir -p "
                           "'%3/down2k' '%3/peerdown' && chmod -R a+rwX '%1'")
                .arg(work, tree, localWork.path()));
        if (runsCase("upload_2k_small")) {
            resetPeakMemory();
            const double oursTime =
                bestOfThree([&] { transfer(local, tree, sftp, work + QStringLiteral("/up2k")); },
                            [&] { shell(QStringLiteral("rm -rf '%1/up2k/tree'").arg(work)); });
            const double peerTime = bestOfThree(
                [&] { peer(*server, QStringLiteral("put -r %1 %2/peerup/tree\n").arg(tree, work).toUtf8()); },
                [&] { shell(QStringLiteral("rm -rf '%1/peerup/tree'").arg(work)); });
            reportCase("upload_2k_small", oursTime, peerTime);
            reportPeakMemory("upload_2k_small_peak");
        }
        if (runsCase("download_2k_small")) {
            resetPeakMemory();
            const double oursTime = bestOfThree(
                [&] {
                    transfer(sftp, work + QStringLiteral("/src/tree"), local,
                             localWork.path() + QStringLiteral("/down2k"));
                },
                [&] { shell(QStringLiteral("rm -rf '%1/down2k/tree'").arg(localWork.path())); });
            const double peerTime = bestOfThree(
                [&] {
                    peer(*server, QStringLiteral("get -r %1/src/tree %2/peerdown/tree\n")
                                      .arg(work, localWork.path())
                                      .toUtf8());
                },
                [&] { shell(QStringLiteral("rm -rf '%1/peerdown/tree'").arg(localWork.path())); });
            reportCase("download_2k_small", oursTime, peerTime);
            reportPeakMemory("download_2k_small_peak");
        }

        if (runsCase("download_1g")) {
            const double downOurs = bestOfThree(
                [&] {
                    transfer(sftp, work + QStringLiteral("/big.bin"), local,
                             localWork.path() + QStringLiteral("/down"));
                },
                [&] { QFile::remove(localWork.path() + QStringLiteral("/down/big.bin")); });
            const double downPeer = bestOfThree([&] {
                peer(
                    *server,
                    QStringLiteral("get %1/big.bin %2/down/peer.bin\n").arg(work, localWork.path()).toUtf8());
            });
            reportCase("download_1g", downOurs, downPeer);
        }

        if (runsCase("upload_1g")) {
            const double upOurs = bestOfThree(
                [&] {
                    transfer(local, localWork.path() + QStringLiteral("/up/big.bin"), sftp,
                             work + QStringLiteral("/up"));
                },
                [&] { QFile::remove(work + QStringLiteral("/up/big.bin")); });
            const double upPeer = bestOfThree([&] {
                peer(*server, QStringLiteral("put %1/up/big.bin %2/up/peer.bin\n")
                                  .arg(localWork.path(), work)
                                  .toUtf8());
            });
            reportCase("upload_1g", upOurs, upPeer);
        }

        if (runsCase("list_10k")) {
            shell(
                QStringLiteral("cd '%1/list' && for i in $(seq 1 9000); do : > f$i; done && for i in $(seq 1 "
                               "1000); do ln -s f$i l$i; done")
                    .arg(work));
            const double listOurs =
                bestOfThree([&] { (void)sftp->contentsOfFolder(work + QStringLiteral("/list")); });
            const double listPeer =
                bestOfThree([&] { peer(*server, QStringLiteral("ls -l %1/list\n").arg(work).toUtf8()); });
            reportCase("list_10k", listOurs, listPeer);
        }

        printPeakMemory("at the end");
        shell(QStringLiteral("rm -rf '%1'").arg(work));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sftp_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
