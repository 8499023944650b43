// The FTP kind in the program's server registry: ftp:// (plain), ftpes:// (explicit TLS) and ftps://
// (implicit TLS) addresses.
#include "FTPError.h"
#include "FTPFileSystemProvider.h"
#include "Keyring.h"
#include "ProviderPath.h"
#include "ServerModules.h"

namespace Pallesk {

namespace {

// The password of the address, else the one kept for the server's account.
std::optional<QString> passwordFor(const QUrl& address, const FTPDestination& destination)
{
    if (!address.password().isEmpty())
        return address.password();
    try {
        return Keyring::find(QStringLiteral("com.wexfold.Pallesk.ftp"), destination.keychainAccount());
    } catch (const KeyringError&) {
        return std::nullopt;
    }
}

ServerConnection connectTo(const QUrl& address)
{
    auto destination = FTPDestination::parse(address.toString(QUrl::RemovePath | QUrl::RemovePassword),
                                             std::nullopt, FTPSecurity::none);
    if (!destination)
        throw FTPError::invalidAddress(address.toString(QUrl::RemovePassword));
    auto provider =
        FTPFileSystemProvider::connect(*destination, passwordFor(address, *destination), std::nullopt);
    const QString path =
        address.path().isEmpty() ? provider->homePath() : ProviderPath::normalize(address.path());
    return ServerConnection{provider, path};
}

bool isFTPProvider(const FileSystemProvider& provider)
{
    return dynamic_cast<const FTPFileSystemProvider*>(&provider) != nullptr;
}

} // namespace

void registerPalleskFTP()
{
    for (const auto* scheme : {"ftp", "ftpes", "ftps"})
        ServerModules::add({QString::fromLatin1(scheme), ServerKind::ftp,
                            [](const QUrl& address, bool) { return connectTo(address); }, isFTPProvider});
}

} // namespace Pallesk
