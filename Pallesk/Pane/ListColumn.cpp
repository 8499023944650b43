/*
 * Keeps the table of the list view's columns and finds entries in it by column, identifier, sort
 * field or position. A definition's place in the table must equal its enum value, since
 * definition() and fromIndex() use the one as the other.
 */
#include "ListColumn.h"

#include "ListColumnTitles.h"

namespace Pallesk::ListColumns {

const QList<Definition>& all()
{
    static const QList<Definition> columns{
        {ListColumn::name, QStringLiteral("name"), QStringLiteral("Name"), 260, 60, FileSortField::name, false, false},
        {ListColumn::location, QStringLiteral("location"), QStringLiteral("Where"), 180, 60, std::nullopt, true, false},
        {ListColumn::size, QStringLiteral("size"), QStringLiteral("Size"), 80, 60, FileSortField::size, false, true},
        {ListColumn::modified, QStringLiteral("modified"), ListColumnTitles::standard().date, 150, 60,
         FileSortField::modifiedAt, false, false},
        {ListColumn::kind, QStringLiteral("kind"), QStringLiteral("Kind"), 120, 60, std::nullopt, false, false},
        {ListColumn::status, QStringLiteral("status"), QString(), 80, 60, FileSortField::status, true, false},
    };
    return columns;
}

const Definition& definition(ListColumn column)
{
    return all().at(int(column));
}

std::optional<ListColumn> fromIdentifier(const QString& identifier)
{
    for (const auto& column : all()) {
        if (column.identifier == identifier)
            return column.column;
    }
    return std::nullopt;
}

// A column without a sort field matches nothing here, as an empty optional is unequal to any
// field. A field that no column sorts by answers name.
ListColumn columnOf(FileSortField field)
{
    for (const auto& column : all()) {
        if (column.sortField == field)
            return column.column;
    }
    return ListColumn::name;
}

std::optional<ListColumn> fromIndex(int index)
{
    // With six columns, 0 to 5 answer a column; -1 and 6 answer none.
    if (index < 0 || index >= all().size())
        return std::nullopt;
    return all().at(index).column;
}

} // namespace Pallesk::ListColumns
