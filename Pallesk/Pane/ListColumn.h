#pragma once

#include "FileSortOrder.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The six columns of the list view, in their order. The raw value is the column's identifier.
enum class ListColumn { name, location, size, modified, kind, status };

namespace ListColumns {

struct Definition {
    ListColumn column;
    QString identifier;
    QString title;
    int width = 0;
    int minimumWidth = 0;
    // The sort field of the column's header; absent: clicking the header does not sort.
    std::optional<FileSortField> sortField;
    bool hiddenWhenBuilt = false;
    bool rightAligned = false;
};

[[nodiscard]] const QList<Definition>& all();
[[nodiscard]] const Definition& definition(ListColumn column);
[[nodiscard]] std::optional<ListColumn> fromIdentifier(const QString& identifier);
// The column whose header sorts by field.
[[nodiscard]] ListColumn columnOf(FileSortField field);
[[nodiscard]] inline int index(ListColumn column) { return int(column); }
[[nodiscard]] std::optional<ListColumn> fromIndex(int index);

} // namespace ListColumns

} // namespace Pallesk
