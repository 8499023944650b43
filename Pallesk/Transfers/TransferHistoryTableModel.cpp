/*
 * Feeds a table view with transfer records, filtered by a search text and sorted by a column.
 * m_records keeps the list as it was given; refresh() rebuilds m_shown from it whenever the
 * records, the search or the order change. Rows are indexes into m_shown, and data() works out
 * texts, colours and symbols at each request, so none of them is stored. Column values double as
 * indexes into the table in columnInfo(), which also serves the header.
 */
#include "TransferHistoryTableModel.h"

#include "ByteCountFormatter.h"
#include "FileSortOrder.h"
#include "LocalPath.h"
#include "SymbolIcons.h"
#include "SystemColors.h"
#include "TextMatching.h"
#include "TextTrimming.h"
#include "TransferJob.h"
#include "TransferJobTexts.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>

#include <algorithm>

namespace Pallesk {

namespace {

using Column = TransferHistoryTableModel::Column;

constexpr int symbolSide = 16;

// Negative when the end lies before the start, for example after the clock was set back. Sorting
// uses the value as it is, while durationText() raises it to a second.
qint64 durationMilliseconds(const TransferRecord& record)
{
    return record.startedAt.msecsTo(record.endedAt);
}

// Whether a goes before b in ascending order of the column; columns without a rule of their own sort by end.
bool ascends(Column column, const TransferRecord& a, const TransferRecord& b)
{
    // Every comparison is strict, so equal records answer false both ways, as std::stable_sort
    // requires.
    switch (column) {
    case Column::transfer:
        return compareNames(a.title, b.title) < 0;
    case Column::size:
        return a.completedBytes < b.completedBytes;
    case Column::duration:
        return durationMilliseconds(a) < durationMilliseconds(b);
    default:
        return a.endedAt < b.endedAt;
    }
}

struct OutcomeSymbol {
    QString name;
    QString description;
};

OutcomeSymbol outcomeSymbol(const TransferRecord& record)
{
    switch (record.outcome.kind()) {
    case TransferRecord::Outcome::Kind::finished:
        return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("Done")};
    case TransferRecord::Outcome::Kind::failed:
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Failed")};
    case TransferRecord::Outcome::Kind::cancelled:
        // Leaves the switch for the return below it, so that every path returns a value. Without a
        // default, the compiler can warn when a new kind is not handled.
        break;
    }
    return {QStringLiteral("nosign"), QStringLiteral("Cancelled")};
}

// Reads the application's palette at each call, so the tint follows a change of palette the next
// time the icon is requested.
QColor outcomeTint(const TransferRecord& record)
{
    switch (record.outcome.kind()) {
    case TransferRecord::Outcome::Kind::finished:
        return statusTintColor(StatusTint::green, QApplication::palette());
    case TransferRecord::Outcome::Kind::failed:
        return statusTintColor(StatusTint::red, QApplication::palette());
    case TransferRecord::Outcome::Kind::cancelled:
        break;
    }
    return statusTintColor(StatusTint::secondaryLabel, QApplication::palette());
}

// Tooltips that look like markup are drawn as rich text by Qt, so outside text goes in escaped.
QString plainToolTip(const QString& text)
{
    // Wrapping an empty text would give a tooltip that is not empty, and a blank box would pop up.
    if (text.isEmpty())
        return {};
    // The pre style keeps runs of spaces, which rich text would otherwise collapse into one.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

const TransferHistoryTableModel::ColumnInfo& TransferHistoryTableModel::columnInfo(int column)
{
    // The rows must stand in the order of the Column values, because callers pass a Column as the
    // index. The columns without a first order (result, from, to) are also the ones for which
    // ascends() has no rule of its own.
    static const ColumnInfo infos[columns] = {
        {QStringLiteral("transfer"), QStringLiteral("Transfer"), 280, Qt::AscendingOrder, Qt::AlignLeft},
        {QStringLiteral("result"), QStringLiteral("Result"), 130, std::nullopt, Qt::AlignLeft},
        {QStringLiteral("size"), QStringLiteral("Size"), 80, Qt::AscendingOrder, Qt::AlignRight},
        {QStringLiteral("from"), QStringLiteral("From"), 170, std::nullopt, Qt::AlignLeft},
        {QStringLiteral("to"), QStringLiteral("To"), 170, std::nullopt, Qt::AlignLeft},
        {QStringLiteral("ended"), QStringLiteral("Ended"), 150, Qt::DescendingOrder, Qt::AlignLeft},
        {QStringLiteral("duration"), QStringLiteral("Duration"), 70, Qt::AscendingOrder, Qt::AlignRight},
    };
    // A column out of range gives the nearest entry instead of reading past the table: -1 gives
    // Transfer.
    return infos[std::clamp(column, 0, columns - 1)];
}

// Finds a column by the identifier in columnInfo(), so "size" gives Column::size; an unknown
// identifier gives none.
std::optional<TransferHistoryTableModel::Column>
TransferHistoryTableModel::columnOf(const QString& identifier)
{
    for (int column = 0; column < columns; ++column) {
        if (columnInfo(column).identifier == identifier)
            return Column(column);
    }
    return std::nullopt;
}

TransferHistoryTableModel::TransferHistoryTableModel(std::function<QDateTime()> now, QObject* parent)
    : QAbstractTableModel(parent), m_now(std::move(now))
{
    // Calling an empty std::function throws, so the system clock takes its place.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

void TransferHistoryTableModel::setRecords(const QList<TransferRecord>& records)
{
    // This is a copy, so later changes to the history show only after another call.
    m_records = records;
    refresh();
}

void TransferHistoryTableModel::setSearchText(const QString& text)
{
    // Trimmed once here, because matches() expects trimmed text. A search of spaces alone becomes
    // empty and shows every record.
    m_search = trimmingWhitespaces(text, TrimmedWhitespace::spacesAndTabs);
    refresh();
}

// Without a column the rows keep the order in which setRecords() received them, whatever the order
// argument says.
void TransferHistoryTableModel::setSortOrder(std::optional<Column> column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    refresh();
}

// A match in the title or in either location is enough. A missing source counts as empty text,
// which cannot contain the search, as that is not empty at this point.
bool TransferHistoryTableModel::matches(const TransferRecord& record, const QString& trimmedSearch)
{
    if (trimmedSearch.isEmpty())
        return true;
    return TextMatching::localizedStandardContains(record.title, trimmedSearch) ||
           TextMatching::localizedStandardContains(record.sourceLocation.value_or(QString()),
                                                   trimmedSearch) ||
           TextMatching::localizedStandardContains(record.destinationLocation, trimmedSearch);
}

void TransferHistoryTableModel::refresh()
{
    // Everything that changes m_shown stays between the begin and end of the reset: views drop
    // their old indexes here and read the row count again afterwards.
    beginResetModel();
    m_shown.clear();
    for (const auto& record : std::as_const(m_records)) {
        if (matches(record, m_search))
            m_shown.append(record);
    }
    if (m_sortColumn) {
        const Column column = *m_sortColumn;
        std::stable_sort(
            m_shown.begin(), m_shown.end(),
            [column](const TransferRecord& a, const TransferRecord& b) { return ascends(column, a, b); });
        // Reversing also turns round records that compare equal. Sizes 5 (a), 5 (b) and 9 (c)
        // ascend as a, b, c and descend as c, b, a.
        if (m_sortOrder == Qt::DescendingOrder)
            std::reverse(m_shown.begin(), m_shown.end());
    }
    endResetModel();
}

QString TransferHistoryTableModel::resultText(const TransferRecord& record)
{
    switch (record.outcome.kind()) {
    case TransferRecord::Outcome::Kind::finished:
        return QStringLiteral("Done");
    case TransferRecord::Outcome::Kind::failed:
        return record.outcome.errorText();
    case TransferRecord::Outcome::Kind::cancelled:
        break;
    }
    // A cut transfer says what it left, so that a half-copied folder is not taken for a whole one.
    if (const auto arrived = TransferJob::arrivedText(record.completedFiles, record.totalFiles))
        return QStringLiteral("Cancelled. ") + *arrived;
    return QStringLiteral("Cancelled");
}

// Without bytes to count, the number of items stands in. Otherwise 300 of 1000 bytes shows both
// amounts joined by "of", while 1000 of 1000 shows just the one.
QString TransferHistoryTableModel::sizeText(const TransferRecord& record)
{
    if (record.totalBytes < 1) {
        if (record.totalItems == 1)
            return QStringLiteral("1 item");
        return QString::number(record.totalItems) + QStringLiteral(" items");
    }
    QString text = ByteCountFormatter::string(record.completedBytes);
    if (record.completedBytes < record.totalBytes)
        text += QStringLiteral(" of ") + ByteCountFormatter::string(record.totalBytes);
    return text;
}

QString TransferHistoryTableModel::durationText(const TransferRecord& record)
{
    const double seconds = double(durationMilliseconds(record)) / 1000.0;
    // Raises short and negative times to one second: 400 ms is 0.4 s and shows as 1 s, while
    // 90,500 ms stays 90.5 s. Two rows can thus show the same duration and still sort apart.
    return JobTextFormats::duration(std::max(1.0, seconds)).value_or(QString());
}

QString TransferHistoryTableModel::text(const TransferRecord& record, Column column) const
{
    switch (column) {
    case Column::transfer:
        return record.title;
    case Column::result:
        return resultText(record);
    case Column::size:
        return sizeText(record);
    case Column::from:
        return record.sourceLocation.value_or(QString());
    case Column::to:
        return record.destinationLocation;
    case Column::ended:
        // The present is asked for at each call, so the date is worded against the current time
        // and not against the time of loading.
        return JobTextFormats::startDate(record.endedAt, m_now());
    case Column::duration:
        return durationText(record);
    }
    // Reached only with a value outside the enumeration, since the switch covers each column.
    return {};
}

// Gives the plain total unless the search hides something. In an English locale, 12 of 2000
// records give "12 of 2,000 transfers", and a single record that does not match gives "0 of 1
// transfer".
QString TransferHistoryTableModel::countText() const
{
    const QLocale locale;
    const qsizetype total = m_records.size();
    const QString totalText =
        total == 1 ? QStringLiteral("1 transfer") : locale.toString(total) + QStringLiteral(" transfers");
    if (m_shown.size() == total)
        return totalText;
    return locale.toString(m_shown.size()) + QStringLiteral(" of ") + totalText;
}

int TransferHistoryTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int TransferHistoryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant TransferHistoryTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against m_shown, not m_records, since the filter can leave fewer rows
    // than there are records.
    if (!index.isValid() || index.row() >= m_shown.size() ||
        index.column() >= TransferHistoryTableModel::columns)
        return {};
    const auto& record = m_shown.at(index.row());
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return LocalPath::displayText(text(record, column));
    case Qt::ToolTipRole:
        // The text is converted for display first and escaped last, so whatever the conversion
        // puts in is escaped too.
        return plainToolTip(LocalPath::displayText(text(record, column)));
    case Qt::TextAlignmentRole:
        // An alignment from the model replaces the view's own, so without AlignVCenter the text
        // would sit at the top of the cell.
        return QVariant::fromValue(Qt::Alignment(columnInfo(column).alignment | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (column == Column::result && record.outcome.kind() == TransferRecord::Outcome::Kind::failed)
            return QColor::fromRgb(SystemColors::red);
        // An empty value leaves the colour to the view.
        return {};
    case Qt::DecorationRole:
        if (column != Column::transfer)
            return {};
        return SymbolIcons::tintedIcon(outcomeSymbol(record).name, outcomeTint(record), symbolSide);
    case Qt::AccessibleDescriptionRole:
        // Puts into words what the icon in this column says by shape and colour alone, for screen
        // readers.
        return column == Column::transfer ? outcomeSymbol(record).description : QVariant();
    default:
        return {};
    }
}

QVariant TransferHistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header and sections out of range go to the base class, which numbers the
    // sections from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= TransferHistoryTableModel::columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    const auto& info = columnInfo(section);
    switch (role) {
    case Qt::DisplayRole:
        return info.title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(info.alignment | Qt::AlignVCenter));
    case Qt::InitialSortOrderRole:
        // The header view asks this for the first click on a column: Ended starts with the newest.
        // Where no order is given, the empty value leaves the choice to the view.
        return info.firstOrder ? QVariant(int(*info.firstOrder)) : QVariant();
    default:
        return {};
    }
}

} // namespace Pallesk
