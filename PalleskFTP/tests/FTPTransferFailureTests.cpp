// Transfers that fail against a real server: what stays.
#include "FTPTestServers.h"
#include "ProviderConformance.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// vsftpd killed half-way through a folder download: the files that arrived stay.
TEST(FTPTransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    auto server = TestServer::start(QStringLiteral("vsftpd"));
    const auto provider = connectTo(vsftpdDestination(*server, FTPSecurity::none));
    expectACutDownloadKeepsWhatArrived(*provider, server->filePath(QStringLiteral("data")),
                                       [&] { killServer(*server); });
}

} // namespace Pallesk::Testing
