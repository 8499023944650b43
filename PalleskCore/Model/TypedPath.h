#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// Typed text of a go-to-path field split for completion: the text up to its last "/" and the partial name.
struct TypedPath {
    explicit TypedPath(const QString& text);

    QString parentText;
    QString typedName;

    // "~", or begins with "/", "~/", "./" or "../".
    [[nodiscard]] static bool looksLikePath(const QString& text);
    // The absolute resolved path named by text; absent for blank text.
    [[nodiscard]] static std::optional<QString> absolutePath(const QString& text, const QString& home,
                                                             const QString& current);
    // Longest start shared by all names ignoring case, in the first name's case; absent for no names.
    [[nodiscard]] static std::optional<QString> commonPrefix(const QStringList& names);

    friend bool operator==(const TypedPath&, const TypedPath&) = default;
};

} // namespace Pallesk
