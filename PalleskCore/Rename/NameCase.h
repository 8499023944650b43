#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// The eight letter-case styles of file names, in menu order. The raw value is the style's own name (what
// rules store and menu items carry); the title is what menus show.
enum class NameCase {
    lowercase,
    uppercase,
    titleCase,
    sentenceCase,
    camelCase,
    pascalCase,
    snakeCase,
    kebabCase
};

namespace NameCases {

[[nodiscard]] const QList<NameCase>& all();
[[nodiscard]] QString rawValue(NameCase style);
[[nodiscard]] QString title(NameCase style);
// Exact, case-sensitive match of a raw value.
[[nodiscard]] std::optional<NameCase> fromRawValue(const QString& raw);
[[nodiscard]] QString apply(NameCase style, const QString& text);
// The words of a text: apostrophes removed, split at every character that is neither letter nor number, at
// a lower-to-upper change and before the last capital of a run that a lowercase letter follows.
[[nodiscard]] QStringList words(const QString& text);

} // namespace NameCases

} // namespace Pallesk
