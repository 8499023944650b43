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

// An object replaced by a shorter one after it was listed: the copy doesn't count as whole.
TEST(S3TransferFailures, AFileThatShrankOnTheServerFailsItsCopy)
{
    auto server =
        TestServer::start(QStringLiteral("s3rver"), {.environment = {"PALLESK_S3RVER_BUCKETS=data"}});
    const auto provider = connectToLoopback(server->port());
    expectAShortReadFailsItsCopy(*provider, QStringLiteral("/data"),
                                 {[&provider](const QString& path, qint64 size) {
                                     auto writer = provider->makeSizedWriter(path, size);
                                     writer->write(QByteArray(qsizetype(size), 's'));
                                     writer->finish();
                                 }});
}

} // namespace Pallesk::Testing
