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
                            // Opened from an address alone, no one answers ssh's prompts: ssh runs in
                            // batch mode (the server connector connects with its own prompting).
                            auto provider = SFTPFileSystemProvider::connect(destinationOf(address), nullptr);
                            const QString path = address.path().isEmpty()
                                                     ? provider->homePath()
                                                     : ProviderPath::normalize(address.path());
                            return ServerConnection{provider, path};
                        }});
}

} // namespace Pallesk
