/*
 * Fills an empty settings domain from an older one; the overload without arguments supplies the
 * program's own two domains.
 */
#include "LegacyDefaults.h"

namespace Pallesk {

void migrateLegacyDefaults(Defaults& own, const Defaults& legacy, const QString& ownIdentifier)
{
    if (ownIdentifier.isEmpty() || ownIdentifier == QLatin1String(Defaults::legacyDomain))
        return;
    // A single setting of its own stops the copy, so later launches don't overwrite newer choices.
    if (!own.isEmpty())
        return;
    const auto contents = legacy.snapshot();
    if (contents.isEmpty())
        return;
    own.replaceAll(contents);
    own.flush();
}

void migrateLegacyDefaults()
{
    const Defaults legacy(QString::fromLatin1(Defaults::legacyDomain));
    migrateLegacyDefaults(Defaults::standard(), legacy, QString::fromLatin1(Defaults::standardDomain));
}

} // namespace Pallesk
