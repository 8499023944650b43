#include "ProviderConformance.h"
#include "WebDAVTestServer.h"

#include <QUuid>

namespace Pallesk::Testing {

namespace {

ProviderSuiteTarget webDAVTarget(const char* name, WebDAVRealm realm)
{
    ProviderSuiteTarget target;
    target.name = name;
    target.makeProvider = [realm] { return connectWebDAV(webDAVServer(), realm); };
    // Folders are copied by the server in one request: there is nothing to count on the way.
    target.features.reportsCopyProgress = false;
    // apache2 checks "If-None-Match: *" before it stores the upload and renames it into place, so two PUTs
    // racing for one name can both pass the check; a name taken before the check is refused.
    target.features.createsFilesExclusively = false;
    target.features.notExclusiveReason =
        "apache2 checks If-None-Match before it stores an upload, so racing PUTs "
        "of one name can both pass the check";
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const auto path = QStringLiteral("/suite-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        provider.createFolder(path);
        return path;
    };
    return target;
}

// rclone's server, an implementation of its own, over https with Basic authentication.
ProviderSuiteTarget rcloneTarget()
{
    auto target = webDAVTarget("RcloneOverHttps", WebDAVRealm::basicOverHttps);
    target.makeProvider = [] { return connectRcloneWebDAV(); };
    // rclone writes an upload into its place as it arrives: a writer cancelled over a file has replaced it.
    // (Transfers never write over an item: they write under a hidden name and rename.)
    target.features.keepsOriginalOnCancelledReplace = false;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(WebDAV, ProviderConformance,
                         ::testing::Values(webDAVTarget("BasicOverHttps", WebDAVRealm::basicOverHttps),
                                           webDAVTarget("DigestOverHttp", WebDAVRealm::digestOverHttp),
                                           rcloneTarget()),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
