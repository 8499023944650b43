// The SFTP kind in the program's server registry: sftp:// addresses, connected through the system's ssh.
#include "ServerModules.h"

namespace Pallesk {

void registerPalleskSFTP()
{
    ServerModules::add({QStringLiteral("sftp"), QStringLiteral("sftp"), {}});
}

} // namespace Pallesk
