#pragma once

#include "Defaults.h"

#include <QString>

namespace Pallesk {

// Copies the whole settings domain of the program's older identifier into its own domain, once: only when
// the own domain is empty and the older one is not, and never when the program runs under the older
// identifier itself. The older domain is left as it is.
void migrateLegacyDefaults(Defaults& own, const Defaults& legacy, const QString& ownIdentifier);

// The same for the standard domain and the older domain in the settings folder.
void migrateLegacyDefaults();

} // namespace Pallesk
