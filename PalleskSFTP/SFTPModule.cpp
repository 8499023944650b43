// The SFTP kind in the program's server registry: sftp:// addresses connect through the system's ssh.
#include "ProviderPath.h"
#include "SFTPFileSystemProvider.h"
#include "ServerModules.h"

namespace Pallesk {

namespace {

SSHDestination destinationOf(const QUrl& address)
{
    SSHDestination destination{address.host(), {}, {}, {}};
    if (!address.userName().isEmpty())
        destination.username = address.userName();
    if (address.port() > 0)
        destination.port = address.port();
    return destination;
}

} // namespace

void registerPalleskSFTP()
{
    ServerModules::add({QStringLiteral("sftp"), ServerKind::sftp, [](const QUrl& address, bool) {
                            // ssh's prompts are answered once the server connector hands its prompting
                            // over; until then every connection runs ssh in batch mode.
                            auto provider = SFTPFileSystemProvider::connect(destinationOf(address), nullptr);
                            const QString path = address.path().isEmpty()
                                                     ? provider->homePath()
                                                     : ProviderPath::normalize(address.path());
                            return ServerConnection{provider, path};
                        }});
}

} // namespace Pallesk
