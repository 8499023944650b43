// The WebDAV kind in the program's server registry: webdav:// and dav:// addresses are http,
// webdavs:// and davs:// https; its providers' own addresses are http or https.
#include "ServerModules.h"
#include "WebDAVFileSystemProvider.h"

namespace Pallesk {

namespace {

bool isWebDAVProvider(const FileSystemProvider& provider)
{
    return dynamic_cast<const WebDAVFileSystemProvider*>(&provider) != nullptr;
}

} // namespace

void registerPalleskWebDAV()
{
    for (const auto* scheme : {"webdav", "webdavs", "dav", "davs"})
        ServerModules::add({QString::fromLatin1(scheme), QStringLiteral("webdav"), isWebDAVProvider});
}

} // namespace Pallesk
