#include "AppVersion.h"

namespace Pallesk {

QString applicationVersion()
{
    return QStringLiteral("0.1.0");
}

} // namespace Pallesk
