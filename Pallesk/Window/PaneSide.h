#pragma once

#include <QString>

namespace Pallesk {

// A side of the dual pane.
enum class PaneSide { left, right };

// "left" or "right", as the settings keys spell it.
[[nodiscard]] inline QString paneSideName(PaneSide side)
{
    return side == PaneSide::left ? QStringLiteral("left") : QStringLiteral("right");
}

} // namespace Pallesk
