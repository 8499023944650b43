#include "DVDDisc.h"

#include "LocalPath.h"
#include "ProviderPath.h"

#include <sys/stat.h>

namespace Pallesk {

bool DVDDisc::containsVideoTS(const QString& folderPath)
{
    struct stat status {};
    const auto path =
        LocalPath::toBytes(ProviderPath::join(folderPath, QStringLiteral("VIDEO_TS/VIDEO_TS.IFO")));
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<DVDDisc> DVDDisc::read(const QString&)
{
    return std::nullopt;
}

} // namespace Pallesk
