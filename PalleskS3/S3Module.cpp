// The S3 kind in the program's server registry: an s3: address names a saved S3 server
// (S3Destination::address) and connects with the secret access key that the keyring keeps under the
// server's access key ID.
#include "AWSProfiles.h"
#include "Keyring.h"
#include "ProviderPath.h"
#include "S3Destination.h"
#include "S3FileSystemProvider.h"
#include "ServerModules.h"

namespace Pallesk {

// The keyring service under which S3 secret keys are stored, one item per access key ID.
const QString s3KeyringService = QStringLiteral("com.wexfold.Pallesk.s3");

void registerPalleskS3()
{
    ServerModules::add({QStringLiteral("s3"), ServerKind::s3, [](const QUrl& address, bool) {
                            const S3Destination destination = S3Destination::fromAddress(address);
                            std::optional<QString> secret;
                            if (!destination.profileName && destination.accessKeyID)
                                secret = Keyring::find(s3KeyringService, *destination.accessKeyID);
                            auto provider = S3FileSystemProvider::connect(destination, secret, std::nullopt,
                                                                          AWSProfiles::configFilePath(),
                                                                          AWSProfiles::credentialsFilePath());
                            const QString path = address.path().isEmpty()
                                                     ? provider->homePath()
                                                     : ProviderPath::normalize(address.path());
                            return ServerConnection{provider, path};
                        }});
}

} // namespace Pallesk
