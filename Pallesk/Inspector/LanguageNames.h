#pragma once

#include <QString>

namespace Pallesk {

// The name of a language code ("eng", "fre", "fra", "de") in the current locale's language, through ICU; the
// code in capitals when ICU has no name for it.
[[nodiscard]] QString languageName(const QString& code);

} // namespace Pallesk
