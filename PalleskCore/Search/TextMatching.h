#pragma once

#include <QString>

namespace Pallesk {

// Name matching as users expect it from a file manager's filter: letter case and diacritics do not count
// ("resume" finds "Résumé.pdf"), compatibility forms are folded (the "ﬁ" ligature matches "fi").
namespace TextMatching {

// The folded form that localizedStandardContains compares: compatibility decomposition, combining marks
// dropped, case folded.
[[nodiscard]] QString folded(const QString& text);
// True when text contains part under that folding; an empty part is contained in everything.
[[nodiscard]] bool localizedStandardContains(const QString& text, const QString& part);

} // namespace TextMatching

} // namespace Pallesk
