#include "FTPTestServers.h"
#include "ProviderConformance.h"
#include "ProviderPath.h"

#include <QUuid>

namespace Pallesk::Testing {

namespace {

const auto* vsftpd = addTestServerEnvironment(QStringLiteral("vsftpd"));

ProviderSuiteTarget vsftpdTarget(const char* name, FTPSecurity security)
{
    ProviderSuiteTarget target;
    target.name = name;
    target.makeProvider = [security]() -> FileSystemProviderPtr {
        const auto& server = vsftpd->server();
        // The run's certificate is signed by a test authority the system doesn't know: the suite pins it.
        return connectTo(security == FTPSecurity::none ? vsftpdDestination(server, security)
                                                       : pinnedDestination(server, security));
    };
    target.makeTestFolder = [](FileSystemProvider& provider) {
        const auto path = ProviderPath::join(vsftpd->server().filePath(QStringLiteral("data")),
                                             QStringLiteral("suite-") +
                                                 QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
        provider.createFolder(path);
        return path;
    };
    // FTP refuses existing destinations and can't store line breaks in names.
    target.features.allowsAnyBytesInNames = false;
    target.features.hasTrash = false;
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(FTP, ProviderConformance,
                         ::testing::Values(vsftpdTarget("vsftpdPlain", FTPSecurity::none),
                                           vsftpdTarget("vsftpdExplicitTLS", FTPSecurity::explicitTLS)),
                         providerSuiteTargetName);

} // namespace Pallesk::Testing
