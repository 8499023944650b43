#pragma once

#include "FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace Pallesk {

enum class FileSortField { name, size, modifiedAt, status };

inline size_t qHash(FileSortField field, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(field), seed);
}

namespace FileSortFields {
[[nodiscard]] const QList<FileSortField>& all();
// "name", "size", "modifiedAt", "status".
[[nodiscard]] QString rawValue(FileSortField field);
// Exactly the four raw texts (case-sensitive); absent otherwise.
[[nodiscard]] std::optional<FileSortField> fromRawValue(const QString& text);
} // namespace FileSortFields

// The pane's sort choice: folders first, then the field in the direction, then the shown name ascending.
struct FileSortOrder {
    FileSortField field = FileSortField::name;
    bool isAscending = true;

    [[nodiscard]] static FileSortOrder standard() { return {}; }

    // Stable sort. measuredFolderSizes maps an item's path to a size measured after the listing. A list
    // handed over (moved in, shared with no other) is put in order in place, with no second list made.
    [[nodiscard]] QList<FileItem> sort(QList<FileItem> items,
                                       const QHash<QString, qint64>& measuredFolderSizes = {}) const;
    // The same, also answering where each sorted item was: the item at i was at sources[i] of items.
    [[nodiscard]] QList<FileItem> sort(QList<FileItem> items,
                                       const QHash<QString, qint64>& measuredFolderSizes,
                                       std::vector<qsizetype>& sources) const;
    // Whether a goes before b.
    [[nodiscard]] bool precedes(const FileItem& a, const FileItem& b,
                                const QHash<QString, qint64>& measuredFolderSizes = {}) const;

    friend bool operator==(const FileSortOrder&, const FileSortOrder&) = default;
};

// The Finder-style comparison of names: localized, caseless, digit runs by value (-1, 0, +1).
[[nodiscard]] int compareNames(const QString& a, const QString& b);

} // namespace Pallesk
