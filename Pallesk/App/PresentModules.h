#pragma once

#include <QStringList>

namespace Pallesk {

// The server modules built into this program (generated from the module folders present at configure time):
// registerPresentModules calls each module's register function once, at launch, before the first window.
void registerPresentModules();
// The modules' folder names, sorted.
[[nodiscard]] QStringList presentModuleNames();

} // namespace Pallesk
