/*
 * Picks the title by precedence: a server wins even when a volume name is given, and without
 * either the bare verb remains.
 */
#include "EjectTitle.h"

namespace Pallesk::EjectTitle {

QString title(bool providerIsServer, const QString& providerDisplayName,
              const std::optional<QString>& volumeName)
{
    if (providerIsServer)
        return QStringLiteral("Disconnect from “%1”").arg(providerDisplayName);
    if (volumeName)
        return QStringLiteral("Eject “%1”").arg(*volumeName);
    return QStringLiteral("Eject");
}

} // namespace Pallesk::EjectTitle
