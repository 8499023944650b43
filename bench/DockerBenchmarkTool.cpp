// Times the Docker provider against curl on the same private dockerd (bench/docker.sh): list_images_200 (the
// Images folder of 200 imported images against curl of the same disk-usage request) and details_image (an
// image's inspector rows, three requests, against curl of the three). Prints "CASE: ours=S peer=S ratio=R",
// best of three each. PALLESK_DOCKER_BENCH_IMAGES scales the image count.
#include "BenchmarkSupport.h"
#include "DockerFileSystemProvider.h"
#include "Error.h"
#include "TestServer.h"
#include "UnixSocketTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

using namespace Pallesk;
using Testing::TestServer;

namespace {

// Runs a program to its end and throws with its error output if it exits with anything but 0.
// DOCKER_HOST points the docker client at the private daemon instead of the system's; curl is
// given the socket as an option.
void run(const QString& program, const QStringList& arguments, const QString& socket,
         const QByteArray& input = {})
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + socket);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!input.isEmpty())
        process.write(input);
    // "docker import -" reads until its input ends, so the channel must be closed or the wait
    // below, which has no time limit, would never return. QProcess still delivers the data already
    // written before it closes.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        throw GenericError(program + QStringLiteral(" failed: ") +
                           QString::fromLocal8Bit(process.readAllStandardError()));
}

// The peer side of each case. -f turns an HTTP error into a non-zero exit, so run() throws instead
// of a failed request being timed as a fast one. The host "docker" is never looked up, because the
// connection goes through the socket. The measured time includes starting the curl process.
void curl(const QString& socket, const QString& path)
{
    run(QStringLiteral("curl"),
        {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
         QStringLiteral("--unix-socket"), socket, QStringLiteral("http://docker") + path},
        socket);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Unset means 200; a value that is no number counts as 0.
    const int count = qEnvironmentVariableIsSet("PALLESK_DOCKER_BENCH_IMAGES")
                          ? qEnvironmentVariableIntValue("PALLESK_DOCKER_BENCH_IMAGES")
                          : 200;
    try {
        auto server = TestServer::start(QStringLiteral("dockerd"), {.startSeconds = 60});
        const QString socket = server->filePath(QStringLiteral("docker.sock"));
        QTemporaryDir work;
        // All of this setup is outside the timed parts. Every image holds one file with its own
        // number, so their contents differ: round 7 packs an "id" file containing "7" and imports
        // it as bench/image:7.
        for (int i = 0; i < count; ++i) {
            const QString folder = work.filePath(QString::number(i));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/id"));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(i));
            file.close();
            QProcess tar;
            tar.start(QStringLiteral("tar"),
                      {QStringLiteral("-C"), folder, QStringLiteral("-c"), QStringLiteral(".")});
            // The archive is collected in memory and passed on only once tar has ended, so docker
            // gets it whole.
            tar.waitForFinished(-1);
            run(QStringLiteral("/usr/bin/docker"),
                {QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("bench/image:%1").arg(i)},
                socket, tar.readAllStandardOutput());
        }
        const auto engine = DockerEngine::connect(std::make_shared<UnixSocketTransport>(socket));
        if (!engine)
            throw GenericError(QStringLiteral("the engine did not answer the ping"));
        DockerFileSystemProvider provider(*engine);
        // Put before each path curl asks for, so that the peer addresses the same API version as
        // the engine object.
        const QString prefix = engine->apiPrefix();

        // The listing is discarded; only the time counts. The provider is the same object in all
        // three rounds.
        const double listOurs =
            Benchmarks::bestOfThree([&] { (void)provider.contentsOfFolder(QStringLiteral("/Images")); });
        const double listPeer =
            Benchmarks::bestOfThree([&] { curl(socket, prefix + QStringLiteral("/system/df?type=image")); });
        Benchmarks::reportCase("list_images_200", listOurs, listPeer);

        // The first listed image serves as the sample. The file provider addresses it by its path,
        // while curl needs the engine's id, taken from the record. If the record were of another
        // kind, std::get would throw and the program would end with 1.
        const auto image = provider.record(provider.contentsOfFolder(QStringLiteral("/Images")).first().path);
        const QString id = std::get<DockerImage>(image.kind).id;
        const double detailsOurs = Benchmarks::bestOfThree([&] { (void)provider.details(image.item.path); });
        // The three requests run one after the other, each in a curl process of its own, so the
        // peer time is their sum, with three process starts and three connections in it.
        const double detailsPeer = Benchmarks::bestOfThree([&] {
            curl(socket, prefix + QStringLiteral("/system/df?type=image"));
            curl(socket, prefix + QStringLiteral("/images/") + id + QStringLiteral("/json"));
            curl(socket, prefix + QStringLiteral("/system/df?type=container"));
        });
        Benchmarks::reportCase("details_image", detailsOurs, detailsPeer);
    } catch (const std::exception& error) {
        // Failures of the setup and of the measured work both end here. A case already reported
        // stays printed, as when the details fail after the list was timed.
        std::fprintf(stderr, "docker_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
