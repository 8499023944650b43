#pragma once

#include <QString>

namespace Pallesk {

// The application's version, as the update check and the About window show it.
[[nodiscard]] QString applicationVersion();

} // namespace Pallesk
