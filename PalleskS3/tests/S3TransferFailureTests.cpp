// Transfers that fail against a real server: what stays.
#include "ProviderConformance.h"
#include "S3TestConnection.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// s3rver killed half-way through a folder download: the files that arrived stay.
TEST(S3TransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    auto server =
        TestServer::start(QStringLiteral("s3rver"), {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});
    const auto provider = connectToLoopback(server->port());
    expectACutDownloadKeepsWhatArrived(*provider, QStringLiteral("/data"), [&] { server->kill(); });
}

} // namespace Pallesk::Testing
