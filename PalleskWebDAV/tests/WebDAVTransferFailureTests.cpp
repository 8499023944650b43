// Transfers that fail against a real server: what stays.
#include "ProviderConformance.h"
#include "WebDAVTestServer.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// apache2 killed half-way through a folder download: the files that arrived stay.
TEST(WebDAVTransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    expectACutDownloadKeepsWhatArrived(*provider, QStringLiteral("/"), [&] { server->kill(); });
}

} // namespace Pallesk::Testing
