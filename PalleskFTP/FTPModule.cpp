// The FTP kind in the program's server registry: ftp:// (plain), ftpes:// (explicit TLS) and ftps://
// (implicit TLS) addresses.
#include "FTPFileSystemProvider.h"
#include "ServerModules.h"

namespace Pallesk {

namespace {

bool isFTPProvider(const FileSystemProvider& provider)
{
    return dynamic_cast<const FTPFileSystemProvider*>(&provider) != nullptr;
}

} // namespace

void registerPalleskFTP()
{
    for (const auto* scheme : {"ftp", "ftpes", "ftps"})
        ServerModules::add({QString::fromLatin1(scheme), QStringLiteral("ftp"), isFTPProvider});
}

} // namespace Pallesk
