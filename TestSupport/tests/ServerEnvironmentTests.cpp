#include "ServerClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

namespace {

const auto* web = addTestServerEnvironment(QStringLiteral("apache2"));

} // namespace

// The executable's server is up before the first case, on its own ports and folder.
TEST(ServerEnvironment, StartsTheServerBeforeTheCases)
{
    auto& server = web->server();
    ASSERT_TRUE(server.isRunning());
    EXPECT_TRUE(server.folder().contains(QStringLiteral("/apache2-")));
    const auto run = runClient(
        QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("-X"), QStringLiteral("PROPFIND"), QStringLiteral("-H"),
         QStringLiteral("Depth: 0"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"),
         QStringLiteral("%{http_code}"), QStringLiteral("http://127.0.0.1:%1/").arg(server.port())});
    EXPECT_EQ(run.output, QByteArray("207")) << run.errors.toStdString() << server.log().toStdString();
}

} // namespace Pallesk::Testing
