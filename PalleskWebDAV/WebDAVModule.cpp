// The WebDAV kind in the program's server registry: webdav:// and dav:// addresses connect over http,
// webdavs:// and davs:// over https, with the password the keyring holds for the destination (none when it
// holds none or there is no keyring).
#include "Keyring.h"
#include "ServerModules.h"
#include "WebDAVError.h"
#include "WebDAVFileSystemProvider.h"

namespace Pallesk {

namespace {

const QString passwordService = QStringLiteral("com.wexfold.Pallesk.webdav");

ServerConnection connectAddress(const QUrl& address, bool)
{
    QUrl withoutUser = address;
    withoutUser.setUserInfo(QString());
    const auto user =
        address.userName().isEmpty() ? std::nullopt : std::optional<QString>(address.userName());
    const auto destination = WebDAVDestination::parse(withoutUser.toString(QUrl::FullyEncoded), user);
    if (!destination)
        throw WebDAVError::invalidAddress(address.toDisplayString(QUrl::RemoveUserInfo));
    std::optional<QString> password;
    try {
        password = Keyring::find(passwordService, destination->keychainAccount());
    } catch (const KeyringError&) {
    }
    auto provider = WebDAVFileSystemProvider::connect(*destination, password);
    const QString home = provider->homePath();
    return ServerConnection{std::move(provider), home};
}

bool isWebDAVProvider(const FileSystemProvider& provider)
{
    return dynamic_cast<const WebDAVFileSystemProvider*>(&provider) != nullptr;
}

} // namespace

void registerPalleskWebDAV()
{
    for (const auto* scheme : {"webdav", "webdavs", "dav", "davs"})
        ServerModules::add(
            {QString::fromLatin1(scheme), ServerKind::webdav, connectAddress, isWebDAVProvider});
}

} // namespace Pallesk
