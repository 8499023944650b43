#pragma once

#include <QString>

namespace Pallesk::UnicodeText {

// Text services of ICU over QStrings (both UTF-16), with the root locale: full case mappings, the
// capitalisation of each word (ICU's word break iterator), and NFC.
[[nodiscard]] QString lowercased(const QString& text);
[[nodiscard]] QString uppercased(const QString& text);
[[nodiscard]] QString titlecased(const QString& text);
[[nodiscard]] QString nfc(const QString& text);
// Canonically equivalent (the same text once both are in NFC).
[[nodiscard]] bool canonicallyEqual(const QString& a, const QString& b);

} // namespace Pallesk::UnicodeText
