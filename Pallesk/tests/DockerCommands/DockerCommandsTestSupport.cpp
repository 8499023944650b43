/*
 * Registers a dockerd for the test executable and gives the tests its socket path, a docker client
 * pointed at it and a provider connected to it. The client and the default provider both take
 * their address from dockerSocketPath, so a container changed with docker is the one the provider
 * then lists.
 */
#include "DockerCommandsTestSupport.h"

#include "TestServer.h"
#include "UnixSocketTransport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

const TestServerEnvironment* const dockerd =
    addTestServerEnvironment(QStringLiteral("dockerd"), TestServerOptions{.startSeconds = 60});

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOCKER_HOST"), QStringLiteral("unix://") + dockerSocketPath());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Two minutes replace QProcess's default of 30 seconds, and the wait blocks without running
    // the test's event loop.
    process.waitForFinished(120000);
    const auto output = process.readAll();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(u' ').toStdString()
                                     << ":\n"
                                     << output.toStdString();
    return output;
}

} // namespace

QString dockerSocketPath()
{
    return dockerd->server().filePath(QStringLiteral("docker.sock"));
}

QByteArray docker(const QStringList& arguments)
{
    return run(QStringLiteral("/usr/bin/docker"), arguments);
}

void makeDockerFixture()
{
    run(QStringLiteral(PALLESK_DOCKER_TEST_TOOLS "/make-fixture.sh"), {});
}

std::shared_ptr<DockerFileSystemProvider> testDockerProvider(const QString& socketPath)
{
    auto engine = DockerEngine::connect(
        std::make_shared<UnixSocketTransport>(socketPath.isEmpty() ? dockerSocketPath() : socketPath));
    // An EXPECT because a function that returns a value cannot use ASSERT; callers check the
    // pointer themselves.
    EXPECT_TRUE(engine);
    return engine ? std::make_shared<DockerFileSystemProvider>(*engine) : nullptr;
}

} // namespace Pallesk::Testing
