#include "AppVersion.h"

namespace Pallesk {

QString applicationVersion()
{
    // The project's version in the build (CMake's project version).
    return QStringLiteral(PALLESK_VERSION);
}

} // namespace Pallesk
