// Times reading a container's logs against curl on the same private dockerd (bench/docker-logs.sh):
// logs_10k, one logs request of 10,000 multiplexed stamped lines, parsed into lines, against curl of the same
// request into /dev/null. Prints "CASE: ours=S peer=S ratio=R", best of three.
#include "BenchmarkSupport.h"
#include "DockerEngine.h"
#include "DockerLogParser.h"
#include "Error.h"
#include "TestServer.h"
#include "UnixSocketTransport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

using namespace Pallesk;
using Testing::TestServer;

namespace {

constexpr int lineCount = 10000;

// An imported busybox image, and a container of it that wrote the lines and ended; its id.
const char* const makeContainer = R"(set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cp /bin/busybox "$work/bin/busybox"
tar -C "$work" -c . | docker import - bench/logs:1 >/dev/null
docker run --network none --name writer bench/logs:1 /bin/busybox awk \
    'BEGIN { for (i = 1; i <= 10000; i++) { print "line " i ": the quick brown fox jumps over the lazy dog"; \
             if (i % 2 == 0) print "warning " i ": something went wrong here" > "/dev/stderr" } }' >/dev/null 2>&1
docker inspect -f '{{.Id}}' writer
)";

QByteArray run(const QString& program, const QStringList& arguments, const QString& socket)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + socket);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        throw GenericError(program + QStringLiteral(" failed: ") +
                           QString::fromLocal8Bit(process.readAllStandardError()));
    return process.readAllStandardOutput();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        auto server = TestServer::start(QStringLiteral("dockerd"), {.startSeconds = 60});
        const QString socket = server->filePath(QStringLiteral("docker.sock"));
        const QString id = QString::fromUtf8(
            run(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromUtf8(makeContainer)}, socket)
                .trimmed());
        const auto engine = DockerEngine::connect(std::make_shared<UnixSocketTransport>(socket));
        if (!engine)
            throw GenericError(QStringLiteral("the engine did not answer the ping"));
        // All lines: the form of query a reader sends once it has seen a stamp.
        const QString query = QStringLiteral("stdout=1&stderr=1&timestamps=1&since=1");

        qsizetype lines = 0;
        const double ours = Benchmarks::bestOfThree(
            [&] { lines = DockerLogParser::parse(engine->containerLogs(id, query), true).size(); });
        if (lines != lineCount + lineCount / 2)
            throw GenericError(QStringLiteral("%1 lines read, %2 written").arg(lines).arg(lineCount * 3 / 2));
        const QString url = QStringLiteral("http://docker") + engine->apiPrefix() +
                            QStringLiteral("/containers/") + id + QStringLiteral("/logs?") + query;
        const double peer = Benchmarks::bestOfThree([&] {
            run(QStringLiteral("curl"),
                {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("--unix-socket"), socket, url},
                socket);
        });
        Benchmarks::reportCase("logs_10k", ours, peer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "docker_logs_bench: %s\n", errorDescription(error).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
