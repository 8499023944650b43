#pragma once

#include <QString>
#include <QStringList>

namespace Pallesk {

// The lines of a text, split at every newline character (LF, VT, FF, CR, CR LF as one, U+0085, U+2028,
// U+2029); empty lines are dropped. Shared by the parsers of ssh's outputs and configuration.
[[nodiscard]] QStringList splitLines(const QString& text);

// "~" and "~/…" made absolute with the user's home folder, as ssh reads them in options and configuration;
// any other path unchanged.
[[nodiscard]] QString expandTilde(const QString& path);

} // namespace Pallesk
