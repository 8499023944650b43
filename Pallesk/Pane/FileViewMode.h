#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Pallesk {

// How a pane shows its folder. The raw values "icons", "list" and "columns" are the stored form (tab state,
// folder view options); any other text is not a view mode.
enum class FileViewMode { icons, list, columns };

namespace FileViewModes {
// icons, list, columns.
[[nodiscard]] const QList<FileViewMode>& all();
[[nodiscard]] QString rawValue(FileViewMode mode);
// Exactly the three raw texts; absent otherwise.
[[nodiscard]] std::optional<FileViewMode> fromRawValue(const QString& text);
// The position in all() (the segment of the view-mode control), and back; absent outside 0 to 2.
[[nodiscard]] int index(FileViewMode mode);
[[nodiscard]] std::optional<FileViewMode> fromIndex(int index);
} // namespace FileViewModes

} // namespace Pallesk

Q_DECLARE_METATYPE(Pallesk::FileViewMode)
