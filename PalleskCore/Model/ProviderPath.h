#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Pallesk {

// Path functions over "/"-separated provider paths: pure text, exact comparisons, no meaning for "." or "..".
namespace ProviderPath {

[[nodiscard]] QString root();
// Without trailing "/" (a lone "/" stays); the empty text becomes "/".
[[nodiscard]] QString normalize(const QString& path);
// "/" for the root, else the last component of the normalized path.
[[nodiscard]] QString lastComponent(const QString& path);
// Absent for the root; "/" when nothing is left.
[[nodiscard]] std::optional<QString> parent(const QString& path);
// The normalized folder with one more component. name is one component.
[[nodiscard]] QString join(const QString& folder, const QString& name);
// Joins a relative path ("a/b") component by component.
[[nodiscard]] QString joinRelative(const QString& folder, const QString& relativePath);
// The non-empty components of the normalized path.
[[nodiscard]] QStringList components(const QString& path);
// Every folder from "/" down to the normalized path itself.
[[nodiscard]] QStringList ancestorPaths(const QString& path);
// The step from `from` to `to` applied to `onto`; absent when it cannot be applied.
[[nodiscard]] std::optional<QString> mirroredPath(const QString& from, const QString& to,
                                                  const QString& onto);
// True when path is ancestor itself or lies below it (component-wise).
[[nodiscard]] bool isSameOrDescendant(const QString& path, const QString& ancestor);

} // namespace ProviderPath

} // namespace Pallesk
