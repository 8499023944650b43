#include "BluRayDisc.h"

#include "LocalPath.h"
#include "ProviderPath.h"

#include <sys/stat.h>

namespace Pallesk {

bool BluRayDisc::containsBDMV(const QString& folderPath)
{
    struct stat status {};
    const auto path = LocalPath::toBytes(ProviderPath::join(folderPath, QStringLiteral("BDMV/index.bdmv")));
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<BluRayDisc> BluRayDisc::read(const QString&, const QStringList&)
{
    return std::nullopt;
}

} // namespace Pallesk
