#include "DockerEngine.h"
#include "DockerError.h"
#include "DockerFileSystemProvider.h"
#include "TestServer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Pallesk::Testing {
namespace {

const TestServerEnvironment* const standIn =
    addTestServerEnvironment(QStringLiteral(PALLESK_DOCKER_TEST_SERVERS "/docker-standin.sh"));

QByteArray requestLog()
{
    QFile file(standIn->server().filePath(QStringLiteral("requests.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DockerStandIn, ANewerEngineGetsTheNewestVersionWeSpeakAndItsErrorsReadAsSentences)
{
    const auto engine = DockerEngine::locate({standIn->server().filePath(QStringLiteral("engine.sock"))});
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->apiPrefix(), QStringLiteral("/v1.44"));

    DockerFileSystemProvider provider(*engine);
    const auto images = provider.contentsOfFolder(QStringLiteral("/Images"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().path, QStringLiteral("/Images/4f2d1c0a9b3e"));
    EXPECT_EQ(images.first().name, QStringLiteral("example/app:1.0"));

    const auto failure = [&](const QString& id) -> std::optional<DockerError> {
        try {
            (void)engine->imageDetails(id);
        } catch (const DockerError& error) {
            return error;
        }
        return std::nullopt;
    };
    const auto missing = failure(QStringLiteral("missing"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->description(), QStringLiteral("Docker couldn’t do that."));
    EXPECT_EQ(missing->recoverySuggestion(), QStringLiteral("No such image: missing."));
    const auto broken = failure(QStringLiteral("broken"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->recoverySuggestion(), QStringLiteral("Docker answered with status 500."));

    EXPECT_FALSE(requestLog().contains("UNEXPECTED")) << requestLog().toStdString();
    EXPECT_TRUE(requestLog().contains("GET /v1.44/system/df?type=image HTTP/1.1"));
}

} // namespace
} // namespace Pallesk::Testing
