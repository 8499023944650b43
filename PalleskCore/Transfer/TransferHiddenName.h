#pragma once

#include <QString>

namespace Pallesk {

// The hidden name under which a new item is written before it takes its place (replacing an item, or
// claiming a numbered name): a full stop, the name, ".pallesk-" and eight characters of a new upper-case
// UUID. The name part is shortened (never inside a character) so the whole stays within 255 bytes, and
// names of up to 255 bytes can still be replaced.
namespace TransferHiddenName {

inline constexpr int maximumNameBytes = 255;

[[nodiscard]] QString make(const QString& name);
// As make(), with the eight characters given.
[[nodiscard]] QString make(const QString& name, const QString& tag);
// Whether a name has the form make() gives (with eight upper-case hexadecimal characters): an item that is
// already written under a hidden name, which a writer then writes in place instead of hiding it again.
[[nodiscard]] bool isHiddenName(const QString& name);
// The name an item written under a hidden name will have (as far as make() kept it); other names unchanged.
[[nodiscard]] QString shownName(const QString& name);
// A text (a server's message) with every hidden name in it, at the start or after a "/", a quote or a blank,
// turned into its shown name.
[[nodiscard]] QString withShownNames(const QString& text);

} // namespace TransferHiddenName

} // namespace Pallesk
