#include "FTPTestServers.h"
#include "ProviderConformance.h"
#include "ProviderPath.h"

#include <QUuid>

namespace Pallesk::Testing {

namespace {

// Two implementations of the protocol: vsftpd (Unix listings, times to the minute) and Pure-FTPd (MLSD,
// times to the second).
const auto* vsftpd = addTestServerEnvironment(QStringLiteral("vsftpd"));
const auto* pureFTPd = addTestServerEnvironment(QStringLiteral("pure-ftpd"));

ProviderSuiteTarget serverTarget(const char* name, const TestServerEnvironment* environment,
                                 FTPSecurity security)
{
    ProviderSuiteTarget target;
    target.name = name;
    target.makeProvider = [environment, security]() -> FileSystemProviderPtr {
        const auto& server = environment->server();
        // The run's certificate is signed by a test authority the system doesn't know: the suite pins it.
        return connectTo(security == FTPSecurity::none ? vsftpdDestination(server, security)
                                                       : pinnedDestination(server, security));
    };
    target.makeTestFolder = [environment](FileSystemProvider& provider) {
        const auto path = ProviderPath::join(environment->server().filePath(QStringLiteral("data")),
                                             QStringLiteral("suite-") +
                                                 QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
        provider.createFolder(path);
        return path;
    };
    // FTP refuses existing destinations and can't store line breaks in names.
    target.features.allowsAnyBytesInNames = false;
    target.features.hasTrash = false;
    target.features.notExclusiveReason =
        "FTP has no command that stores a file only under a free name (STOU picks a name of the server's "
        "own), so creators racing for one name can share it";
    // Pure-FTPd stores a name ending in a space with "_" in its place, and says it stored the name asked for.
    if (environment == pureFTPd)
        target.features.renamedNames = {QStringLiteral("trailing space ")};
    return target;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    FTP, ProviderConformance,
    ::testing::Values(serverTarget("vsftpdPlain", vsftpd, FTPSecurity::none),
                      serverTarget("vsftpdExplicitTLS", vsftpd, FTPSecurity::explicitTLS),
                      serverTarget("pureFTPdPlain", pureFTPd, FTPSecurity::none),
                      serverTarget("pureFTPdExplicitTLS", pureFTPd, FTPSecurity::explicitTLS)),
    providerSuiteTargetName);

} // namespace Pallesk::Testing
