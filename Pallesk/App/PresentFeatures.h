#pragma once

#include <QStringList>

namespace Pallesk {

// The feature areas built into this program (generated from the areas present at configure time, each of
// which appends itself to PALLESK_FEATURES): registerPresentFeatures calls each one's register function
// once, at launch, before the first window. A feature registers its command sets, which bring their menu,
// toolbar and context-menu items, and installs the hooks it needs.
void registerPresentFeatures();
// The features' names, sorted ("ArchiveCommands", "GitCommands" …).
[[nodiscard]] QStringList presentFeatureNames();

} // namespace Pallesk
