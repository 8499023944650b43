#pragma once

#include <QString>

#include <optional>

namespace Pallesk {

// The record that a freedesktop Trash keeps for each item: for "<trash>/files/<name>" the file
// "<trash>/info/<name>.trashinfo".
namespace TrashInfo {

// The record's path for an item inside a trash's files/ folder; absent for any other path.
[[nodiscard]] std::optional<QString> infoPath(const QString& trashedItemPath);
// Removes the record of an item that has left the Trash. Blocking; a missing record is no failure.
void forget(const QString& trashedItemPath);

} // namespace TrashInfo

} // namespace Pallesk
