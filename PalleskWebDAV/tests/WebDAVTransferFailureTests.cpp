// Transfers that fail against a real server: what stays.
#include "ProviderConformance.h"
#include "WebDAVTestServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>

namespace Pallesk::Testing {

// apache2 killed half-way through a folder download: the files that arrived stay.
TEST(WebDAVTransferFailures, ADownloadCutByTheServerKeepsWhatArrived)
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    expectACutDownloadKeepsWhatArrived(*provider, QStringLiteral("/"), [&] { server->kill(); });
}

// A file cut on the server's disk after it was listed: apache serves what it holds now, and the copy
// doesn't count as whole.
TEST(WebDAVTransferFailures, AFileThatShrankOnTheServerFailsItsCopy)
{
    auto server = TestServer::start(QStringLiteral("apache2"));
    const auto provider = connectWebDAV(*server, WebDAVRealm::anonymous);
    provider->createFolder(QStringLiteral("/short"));
    const QString served = server->filePath(QStringLiteral("dav"));
    expectAShortReadFailsItsCopy(
        *provider, QStringLiteral("/short"), {[served](const QString& path, qint64 size) {
            ASSERT_EQ(::truncate(QFile::encodeName(served + path).constData(), size), 0);
        }});
}

} // namespace Pallesk::Testing
