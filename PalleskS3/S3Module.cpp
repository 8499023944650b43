// The S3 kind in the program's server registry: an s3: address names a saved S3 server
// (S3Destination::address).
#include "ServerModules.h"

namespace Pallesk {

void registerPalleskS3()
{
    ServerModules::add({QStringLiteral("s3"), QStringLiteral("s3"), {}});
}

} // namespace Pallesk
