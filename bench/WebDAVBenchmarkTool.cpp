// The WebDAV provider against curl on the same apache2 (started here through the test launcher, plain http):
// a 1 GiB download and upload through the transfer engine against curl -o and curl -T, and a PROPFIND Depth 1
// of a 10,000-entry folder parsed into items against curl fetching the same answer. Prints
// "CASE: ours=S peer=S ratio=R" per case, best of three, and the peak RSS after the upload (the pushed body
// bounds it) and at the end. Then the memory cases, which print the peak RSS after each (it only grows, so
// they come last, the smaller first): answer_600m, a stand-in's 600 MB answer of one text, refused once the
// parser's bound is past (target: tens of MiB, not the answer's size), and list_1m, a PROPFIND Depth 1 of a
// 1,000,000-entry folder on the apache2 parsed into items (target: under 400 MiB).
// The small-file cases (after the speed cases, before the memory ones) copy a tree of 2,000 small files up
// and down against rclone copy on a WebDAV remote (its default four transfers), each with the peak memory
// of ours.
//   webdav_bench [speed|small|memory|answer_600m|list_1m]   (default: all; a memory case alone in a process
//   gives its own peak)
#include "BenchmarkSupport.h"
#include "Error.h"
#include "FileSystemProviderError.h"
#include "LocalFileSystemProvider.h"
#include "TestServer.h"
#include "WebDAVFileSystemProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace Pallesk;
using Testing::TestServer;
using namespace Pallesk::Benchmarks;

namespace {

// Replacing on conflict lets a repeated run write over what an earlier one left, instead of
// stopping at it.
void transfer(FileSystemProviderPtr from, const QString& path, FileSystemProviderPtr to,
              const QString& folder)
{
    runTransfer({TransferKind::copy, {path}, std::move(from), folder, std::move(to)},
                ConflictResolution::replace);
}

// Waits without a time limit and throws if curl can't be started or exits with an error; -f turns
// an HTTP error status into such an exit, so a refused request can't pass as a fast one. Standard
// output is discarded, since QProcess would otherwise buffer it in this process and raise its
// memory.
void curl(const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("curl"), QStringList{QStringLiteral("-sSf")} + arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw GenericError(QStringLiteral("curl failed: ") +
                           QString::fromUtf8(process.readAllStandardError()));
}

// Answers the shell's exit code, or a negative number if the shell couldn't be started or crashed.
int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
}

// Here the refusal is the success: only a FileSystemProviderError is swallowed, while a listing
// that returns normally raises an error. Other exceptions pass on to main and end the run.
void answer600m()
{
    auto standIn = TestServer::start(QStringLiteral(PALLESK_WEBDAV_STANDINS "/hostile-webdav.sh"));
    const auto destination = WebDAVDestination::parse(
        QStringLiteral("http://127.0.0.1:%1/dav/").arg(standIn->port()), std::nullopt);
    const auto provider = WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    try {
        (void)provider->contentsOfFolder(QStringLiteral("/huge"));
        throw GenericError(QStringLiteral("the 600 MB answer was taken"));
    } catch (const FileSystemProviderError&) {
    }
    printPeakMemory("after answer_600m");
}

void list1m()
{
    // Both the number of files made and the number of items expected back.
    constexpr int count = 1000000;
    auto server = TestServer::start(QStringLiteral("apache2"));
    const QString served = server->filePath(QStringLiteral("dav/many"));
    // Started as root, apache2 serves as www-data, so the files are handed to that user. Otherwise
    // "true" stands in, a command that does nothing and keeps the && chain valid.
    const QString owner = ::geteuid() == 0 ? QStringLiteral("chown -R www-data:www-data '%1'").arg(served)
                                           : QStringLiteral("true");
    // The format %.0f writes the last number as 1000000 and not in exponent form. The names
    // contain spaces, so newlines become NULs for xargs -0, which also splits the million names
    // over as many touch calls as the argument limit requires.
    if (shell(QStringLiteral("mkdir -p '%1' && cd '%1' && seq -f 'file %.0f.txt' 1 %2 | tr '\\n' '\\0' | "
                             "xargs -0 touch && %3")
                  .arg(served)
                  .arg(count)
                  .arg(owner)) != 0)
        throw GenericError(QStringLiteral("the folder couldn’t be made"));
    const auto destination = WebDAVDestination::parse(
        QStringLiteral("http://127.0.0.1:%1/many/").arg(server->port(0)), std::nullopt);
    const auto provider = WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    const auto items = provider->contentsOfFolder(QStringLiteral("/"));
    // A listing cut short would show a flattering peak, so the count is checked before the figure
    // is printed. The items are still held at that point.
    if (items.size() != count)
        throw GenericError(QStringLiteral("the listing is not whole: %1 items").arg(items.size()));
    printPeakMemory("after list_1m");
}

// Makes its data on the server's own disk, then times upload, download and listing in turn, each
// with the provider first and curl second. The uploads come first so that their peak memory can be
// printed before anything else has raised it.
void speedCases()
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server->port(0));
    const auto destination = WebDAVDestination::parse(base + QStringLiteral("/bench/"), std::nullopt);
    const QString served = server->filePath(QStringLiteral("dav/bench"));
    const QString owner = ::geteuid() == 0 ? QStringLiteral("chown -R www-data:www-data '%1'").arg(served)
                                           : QStringLiteral("true");
    // 1073741824 bytes are 1024 × 1024 × 1024, so 1 GiB, and random, so compression can't shorten
    // the way. The 10,000 listed files are empty; the shell makes them itself, without a process
    // for each. The change of owner comes last, to cover everything made before it.
    shell(QStringLiteral("mkdir -p '%1/up' '%1/list' && head -c 1073741824 /dev/urandom > '%1/big.bin' && "
                         "cd '%1/list' && for i in $(seq 1 10000); do : > \"file $i.txt\"; done && %2")
              .arg(served, owner));
    std::shared_ptr<FileSystemProvider> webdav =
        WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));
    // Made in the current directory and not in the system's temporary folder, so the caller
    // decides which disk holds the large files.
    QTemporaryDir localWork(QDir::currentPath() + QStringLiteral("/webdav-bench-XXXXXX"));
    // The upload source is a copy of the served file, so both directions move the same bytes.
    shell(QStringLiteral("mkdir -p '%1/down' '%1/up' && cp '%2/big.bin' '%1/up/big.bin'")
              .arg(localWork.path(), served));

    // The second function clears the uploaded file so that each run creates it anew. It asks for
    // the item first, because deleting is only right when a run has left one.
    const double upOurs = bestOfThree(
        [&] {
            transfer(local, localWork.path() + QStringLiteral("/up/big.bin"), webdav, QStringLiteral("/up"));
        },
        [&] {
            if (webdav->existingItem(QStringLiteral("/up/big.bin")))
                webdav->deleteItem(QStringLiteral("/up/big.bin"));
        });
    // curl runs as a process of its own, so its memory is not part of this figure.
    printPeakMemory("after the uploads");
    // Writes to another name than the provider's upload, so neither side meets the other's file.
    const double upPeer = bestOfThree([&] {
        curl({QStringLiteral("-T"), localWork.path() + QStringLiteral("/up/big.bin"),
              base + QStringLiteral("/bench/up/peer.bin")});
    });
    reportCase("upload_1g", upOurs, upPeer);

    // The engine keeps the name big.bin inside the target folder, which is the file the second
    // function removes; curl writes peer.bin beside it.
    const double downOurs = bestOfThree(
        [&] {
            transfer(webdav, QStringLiteral("/big.bin"), local, localWork.path() + QStringLiteral("/down"));
        },
        [&] { QFile::remove(localWork.path() + QStringLiteral("/down/big.bin")); });
    const double downPeer = bestOfThree([&] {
        curl({QStringLiteral("-o"), localWork.path() + QStringLiteral("/down/peer.bin"),
              base + QStringLiteral("/bench/big.bin")});
    });
    reportCase("download_1g", downOurs, downPeer);

    // The time includes parsing the answer into items. The size check makes a partial listing an
    // error instead of a good time.
    const double listOurs = bestOfThree([&] {
        if (webdav->contentsOfFolder(QStringLiteral("/list")).size() != 10000)
            throw GenericError(QStringLiteral("the listing is not whole"));
    });
    // Sends the body built from the provider's standard properties, so the server is asked for the
    // same work. curl only receives the answer and parses nothing.
    const double listPeer = bestOfThree([&] {
        curl({QStringLiteral("-X"), QStringLiteral("PROPFIND"), QStringLiteral("-H"),
              QStringLiteral("Depth: 1"), QStringLiteral("-H"),
              QStringLiteral("Content-Type: application/xml; charset=utf-8"), QStringLiteral("--data"),
              QString::fromUtf8(propfindBody(webDAVStandardProperties)),
              base + QStringLiteral("/bench/list/")});
    });
    reportCase("list_10k", listOurs, listPeer);
    printPeakMemory("at the end");
}

// rclone with a WebDAV remote "dav" on the address.
void rclone(const QString& base, const QStringList& arguments)
{
    QProcess process;
    // Starts from the system's environment because setting one replaces it whole, and rclone still
    // needs PATH and HOME.
    auto environment = QProcessEnvironment::systemEnvironment();
    // rclone reads variables named RCLONE_CONFIG_, the remote's name and an option as the settings
    // of that remote, so "dav:" works in the arguments without a configuration file.
    environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_TYPE"), QStringLiteral("webdav"));
    environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_URL"), base);
    environment.insert(QStringLiteral("RCLONE_CONFIG_DAV_VENDOR"), QStringLiteral("other"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("rclone"), arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw GenericError(QStringLiteral("rclone failed: ") +
                           QString::fromUtf8(process.readAllStandardError()));
}

// The server and both copies of the tree are prepared whichever case is chosen; runsCase then
// decides on each case. Uploads read the local tree, downloads the one under src.
void smallFileCases()
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server->port(0));
    const auto destination = WebDAVDestination::parse(base + QStringLiteral("/bench/"), std::nullopt);
    const QString served = server->filePath(QStringLiteral("dav/bench"));
    const QString owner = ::geteuid() == 0 ? QStringLiteral("chown -R www-data:www-data '%1'").arg(served)
                                           : QStringLiteral("true");
    QTemporaryDir localWork(QDir::currentPath() + QStringLiteral("/webdav-bench-XXXXXX"));
    const QString tree = localWork.path() + QStringLiteral("/tree");
    // Has to be written before the shell line below, which copies it into the served folder.
    writeSmallFileTree(tree);
    // Makes a separate target for each side and direction: up2k and peerup on the server, down2k
    // and peerdown locally. The owner is changed last, so that the server can write into the new
    // folders.
    shell(QStringLiteral("mkdir -p '%1/up2k' '%1/peerup' '%1/src' '%3/down2k' '%3/peerdown' && cp -r '%2' "
                         "'%1/src/tree' && %4")
              .arg(served, tree, localWork.path(), owner));
    std::shared_ptr<FileSystemProvider> webdav =
        WebDAVFileSystemProvider::connect(*destination, std::nullopt);
    auto local = std::make_shared<LocalFileSystemProvider>(QStringLiteral("local"));

    if (runsCase("upload_2k_small")) {
        // Starts the peak afresh, so that the figure reported after the case belongs to it and not
        // to an earlier one.
        resetPeakMemory();
        // The engine puts the folder itself into /up2k, so the result is up2k/tree. It is removed
        // straight from the server's disk, without a request for each file.
        const double oursTime =
            bestOfThree([&] { transfer(local, tree, webdav, QStringLiteral("/up2k")); },
                        [&] { shell(QStringLiteral("rm -rf '%1/up2k/tree'").arg(served)); });
        // rclone copies the contents of a folder and not the folder, so the target names tree
        // itself. Clearing it matters: rclone skips files that are already there unchanged, and a
        // second run would have almost nothing to copy.
        const double peerTime = bestOfThree(
            [&] {
                rclone(base + QStringLiteral("/bench"),
                       {QStringLiteral("copy"), tree, QStringLiteral("dav:peerup/tree")});
            },
            [&] { shell(QStringLiteral("rm -rf '%1/peerup/tree'").arg(served)); });
        reportCase("upload_2k_small", oursTime, peerTime);
        reportPeakMemory("upload_2k_small_peak");
    }
    if (runsCase("download_2k_small")) {
        resetPeakMemory();
        // The mirror of the upload, with the served tree as the source and the local copy removed
        // between runs.
        const double oursTime = bestOfThree(
            [&] {
                transfer(webdav, QStringLiteral("/src/tree"), local,
                         localWork.path() + QStringLiteral("/down2k"));
            },
            [&] { shell(QStringLiteral("rm -rf '%1/down2k/tree'").arg(localWork.path())); });
        const double peerTime = bestOfThree(
            [&] {
                rclone(base + QStringLiteral("/bench"),
                       {QStringLiteral("copy"), QStringLiteral("dav:src/tree"),
                        localWork.path() + QStringLiteral("/peerdown/tree")});
            },
            [&] { shell(QStringLiteral("rm -rf '%1/peerdown/tree'").arg(localWork.path())); });
        reportCase("download_2k_small", oursTime, peerTime);
        reportPeakMemory("download_2k_small_peak");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Points HOME at an empty folder that lasts until main returns. The child processes inherit
    // it, so a .curlrc or rclone configuration in the user's home can't change the comparison.
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        // Without an argument all four run in this order. "memory" selects the last two, while a
        // name such as list_1m matches a single condition and so runs in a process whose peak
        // nothing else has raised.
        if (which.isEmpty() || which == u"speed")
            speedCases();
        if (which.isEmpty() || which == u"small")
            smallFileCases();
        if (which.isEmpty() || which == u"memory" || which == u"answer_600m")
            answer600m();
        if (which.isEmpty() || which == u"memory" || which == u"list_1m")
            list1m();
    } catch (const std::exception& error) {
        // The first failure ends the run: the cases after it are skipped and the exit code is 1.
        std::fprintf(stderr, "webdav_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
