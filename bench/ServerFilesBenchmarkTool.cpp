// The server-file cache against curl on the same apache2 (started here through the test launcher, plain
// http): a 1 GiB file fetched into the cache through the WebDAV provider (hidden download file, rename, mode
// and date) against curl -o of it. Prints "fetch_1g: ours=S peer=S ratio=R", best of three, the cache emptied
// before each run.
//   server_files_bench
#include "BenchmarkSupport.h"
#include "Error.h"
#include "ServerFileCache.h"
#include "TestServer.h"
#include "WebDAVFileSystemProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace Pallesk;
using Testing::TestServer;
using namespace Pallesk::Benchmarks;

// Writes a file of random bytes straight into the folder apache2 serves, looks it up once over
// WebDAV, then times the cache and curl one after the other on that same file. The server, the
// scratch folder and the cache are locals of the try block, so they are destroyed before the exit
// status is returned, on failure too. An exception inside the block, such as one for a short copy,
// ends the run with status 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the server and curl start, since child processes inherit it.
    qputenv("HOME", QFile::encodeName(home.path()));
    try {
        auto server = TestServer::start(QStringLiteral("apache2"));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server->port(0));
        const QString served = server->filePath(QStringLiteral("dav/bench"));
        // Files made as root would belong to root, so they are handed to apache's user; otherwise
        // "true" does nothing and keeps the && chain valid.
        const QString owner = ::geteuid() == 0 ? QStringLiteral("chown -R www-data:www-data '%1'").arg(served)
                                               : QStringLiteral("true");
        QProcess::execute(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("mkdir -p '%1' && head -c 1073741824 /dev/urandom > '%1/big.bin' && %2")
                 .arg(served, owner)});
        const auto destination = WebDAVDestination::parse(base + QStringLiteral("/bench/"), std::nullopt);
        std::shared_ptr<FileSystemProvider> webdav =
            WebDAVFileSystemProvider::connect(*destination, std::nullopt);
        // The path counts from the destination's /bench/ folder. Looked up once here, outside the
        // timed rounds.
        const FileItem item = webdav->item(QStringLiteral("/big.bin"));

        QTemporaryDir work(QDir::currentPath() + QStringLiteral("/server-files-bench-XXXXXX"));
        ServerFileCache cache(work.path() + QStringLiteral("/Server Files"));
        const double ours = bestOfThree(
            [&] {
                const QString copy = cache.fetch(item, webdav);
                // A size the server did not report becomes -1, which no file has, so the check
                // then fails instead of passing.
                if (QFileInfo(copy).size() != item.sizeInBytes.value_or(-1))
                    throw GenericError(QStringLiteral("the copy is not whole"));
            },
            [&] { cache.removeAll(); });
        const QString peerFile = work.path() + QStringLiteral("/peer.bin");
        const double peer = bestOfThree(
            [&] {
                QProcess curl;
                // With -f an HTTP error gives a non-zero exit instead of a quickly saved error
                // page; -S keeps the message that -s would hide.
                curl.start(QStringLiteral("curl"), {QStringLiteral("-sSf"), QStringLiteral("-o"), peerFile,
                                                    base + QStringLiteral("/bench/big.bin")});
                // -1 lifts the default limit of 30 seconds.
                if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
                    throw GenericError(QStringLiteral("curl failed: ") +
                                       QString::fromUtf8(curl.readAllStandardError()));
            },
            [&] { QFile::remove(peerFile); });
        reportCase("fetch_1g", ours, peer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "server_files_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
