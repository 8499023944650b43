#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QString>

#include <optional>

namespace Pallesk {

// The program names its small images by symbol names ("folder", "eye.slash", "arrow.triangle.branch").
// This is the one mapping from those names to images: the desktop theme's icon when the theme has one, else
// the image bundled with the program.
namespace SymbolIcons {

// The freedesktop icon name that stands for symbolName; absent for a name the mapping does not know.
[[nodiscard]] std::optional<QString> themeName(const QString& symbolName);
// Whether symbolName is known (a theme icon or a bundled image exists for it).
[[nodiscard]] bool hasSymbol(const QString& symbolName);
// The image of symbolName; a null icon for an unknown name.
[[nodiscard]] QIcon icon(const QString& symbolName);
// The bundled image alone (tests and places that must not follow the theme); null when none is bundled.
[[nodiscard]] QIcon bundledIcon(const QString& symbolName);
// The symbol drawn in one colour, fitted into a square of side points (never enlarged beyond its own size
// when fit is true); null for an unknown name.
[[nodiscard]] QIcon tintedIcon(const QString& symbolName, const QColor& color, int side);

} // namespace SymbolIcons

} // namespace Pallesk
