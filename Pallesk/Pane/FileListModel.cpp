/*
 * Serves a folder's items, followed by placeholder rows for files still arriving, as one table
 * model. Row numbers below m_items.size() belong to items and the rest to m_arrivingRows, which
 * holds the placeholders whose paths rowOfPath does not find among the items. Transfer fractions
 * and measured folder sizes are kept apart in hashes by path and are looked up when a cell asks
 * for its text, opacity or roles. Each setter therefore changes its data first and then signals
 * the cells to redraw, while changes in the number of rows go between the begin and end calls that
 * Qt requires.
 */
#include "FileListModel.h"

#include "ByteCountFormatter.h"
#include "FileTypeResolver.h"
#include "ListColumnTitles.h"
#include "LocalPath.h"
#include "ProviderPath.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Pallesk {

namespace {
const QString noValue = QStringLiteral("--");
const QString arrivingToolTip = QStringLiteral("Still being copied or moved here");
} // namespace

// The resolver is held by reference, so it must outlive the model. The status title is empty until
// setColumnTitles gives one.
FileListModel::FileListModel(const FileTypeResolver& resolver, QObject* parent)
    : QAbstractTableModel(parent), m_resolver(resolver), m_dateTitle(ListColumnTitles::standard().date)
{}

void FileListModel::resetRows(QList<FileItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    // The path lookup must be dropped before unlistedPlaceholders runs, because that calls
    // rowOfPath, which would otherwise answer from the old items and keep or leave out the wrong
    // placeholders.
    m_rowsByPath.clear();
    m_rowsByPathValid = false;
    m_arrivingRows = unlistedPlaceholders();
    endResetModel();
}

void FileListModel::resetRows(QList<FileItem> items, QList<FileItem> arrivingPlaceholders)
{
    // Stored before the reset, which filters these placeholders against the new items; the views
    // thus see one reset for both changes.
    m_arrivingPlaceholders = std::move(arrivingPlaceholders);
    resetRows(std::move(items));
}

QList<FileItem> FileListModel::unlistedPlaceholders() const
{
    QList<FileItem> unlisted;
    for (const FileItem& placeholder : m_arrivingPlaceholders) {
        if (!rowOfPath(placeholder.path))
            unlisted.append(placeholder);
    }
    return unlisted;
}

void FileListModel::setArrivingPlaceholders(QList<FileItem> placeholders)
{
    m_arrivingPlaceholders = std::move(placeholders);
    QList<FileItem> rows = unlistedPlaceholders();
    const int first = int(m_items.size());
    // With both ends given, std::equal also compares the lengths, so an added or removed
    // placeholder counts as a difference, and so does a new order.
    const bool samePaths =
        std::equal(rows.cbegin(), rows.cend(), m_arrivingRows.cbegin(), m_arrivingRows.cend(),
                   [](const FileItem& a, const FileItem& b) { return a.path == b.path; });
    if (!samePaths) {
        if (!m_arrivingRows.isEmpty()) {
            // The last row is inclusive: with 3 items and 2 arriving rows, rows 3 to 4 go. Removal
            // and insertion are finished one after the other, so rowCount is right at each end
            // call. The emptiness checks matter because an empty range would give a last row
            // before the first.
            beginRemoveRows({}, first, first + int(m_arrivingRows.size()) - 1);
            m_arrivingRows.clear();
            endRemoveRows();
        }
        if (!rows.isEmpty()) {
            beginInsertRows({}, first, first + int(rows.size()) - 1);
            m_arrivingRows = std::move(rows);
            endInsertRows();
        }
        return;
    }
    // The same rows, whose placeholders rarely change (their fractions are setArrivingProgress's).
    for (int place = 0; place < rows.size(); ++place) {
        if (rows.at(place) == m_arrivingRows.at(place))
            continue;
        m_arrivingRows[place] = rows.at(place);
        Q_EMIT dataChanged(index(first + place, 0), index(first + place, columnCount() - 1));
    }
}

std::optional<int> FileListModel::rowOfPath(const QString& path) const
{
    // The lookup is built on the first question after a reset, so a reset itself does not pay for
    // hashing the paths.
    if (!m_rowsByPathValid) {
        m_rowsByPath.clear();
        m_rowsByPath.reserve(m_items.size());
        // Walking backwards lets the first row win when a path occurs twice: for rows 2 and 5, 5
        // is inserted first and then overwritten by 2.
        for (int row = int(m_items.size()) - 1; row >= 0; --row)
            m_rowsByPath.insert(m_items.at(row).path, row);
        m_rowsByPathValid = true;
    }
    const auto found = m_rowsByPath.constFind(path);
    if (found == m_rowsByPath.constEnd())
        return std::nullopt;
    return *found;
}

void FileListModel::replaceRows(const QHash<int, FileItem>& rows)
{
    for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
        // Keys count within the items, so an arriving row's number is skipped too. The new item
        // must have the old one's path, because the path lookup is not rebuilt here.
        if (row.key() < 0 || row.key() >= m_items.size())
            continue;
        // Writing through the non-const operator detaches the list if it is shared, so another
        // holder of it keeps the old entry.
        m_items[row.key()] = row.value();
        Q_EMIT dataChanged(index(row.key(), 0), index(row.key(), columnCount() - 1));
    }
}

void FileListModel::replaceRowsOf(QList<FileItem>& listing, const QHash<int, FileItem>& rows)
{
    Q_ASSERT(m_items.isSharedWith(listing));
    // Releasing the rows' share lets the writes below change listing without copying it, unless
    // something else shares it as well. Until the list is assigned back the model has no items
    // while the views still count them, so no signal may be sent in between; the redraws wait for
    // the second loop.
    m_items = QList<FileItem>();
    for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
        if (row.key() >= 0 && row.key() < listing.size())
            listing[row.key()] = row.value();
    }
    m_items = listing;
    for (auto row = rows.constBegin(); row != rows.constEnd(); ++row) {
        if (row.key() >= 0 && row.key() < m_items.size())
            Q_EMIT dataChanged(index(row.key(), 0), index(row.key(), columnCount() - 1));
    }
}

void FileListModel::setMeasuredFolderSizes(const QHash<QString, qint64>& sizes)
{
    m_measuredFolderSizes = sizes;
    // Sizes are matched by path, so the changed rows are not known here and one signal covers the
    // whole table.
    if (!m_items.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void FileListModel::setArrivingProgress(const QHash<QString, double>& progressByPath)
{
    const auto before = std::exchange(m_arrivingProgress, progressByPath);
    // The arriving rows' size cells show the fractions; the items' rows are redrawn as the pane names them.
    const int size = ListColumns::index(ListColumn::size);
    for (int place = 0; place < m_arrivingRows.size(); ++place) {
        const QString& path = m_arrivingRows.at(place).path;
        // -1 stands for a path without progress, so a transfer that appears at fraction 0 still
        // counts as a change.
        if (before.value(path, -1) != m_arrivingProgress.value(path, -1)) {
            const int row = int(m_items.size()) + place;
            Q_EMIT dataChanged(index(row, size), index(row, size));
        }
    }
}

std::optional<double> FileListModel::arrivingProgress(const QString& path) const
{
    const auto found = m_arrivingProgress.constFind(path);
    if (found == m_arrivingProgress.constEnd())
        return std::nullopt;
    return *found;
}

void FileListModel::refreshArrivingRows(const QList<int>& rows, bool arrivingSetChanged)
{
    const int size = ListColumns::index(ListColumn::size);
    for (const int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        // Only the list's size cell shows the fraction: the icon and column views (the name column) are
        // left alone while only fractions change.
        if (arrivingSetChanged)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        else
            Q_EMIT dataChanged(index(row, size), index(row, size));
    }
}

void FileListModel::setColumnTitles(const QString& dateTitle, const QString& statusTitle)
{
    if (m_dateTitle == dateTitle && m_statusTitle == statusTitle)
        return;
    m_dateTitle = dateTitle;
    m_statusTitle = statusTitle;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString FileListModel::sizeText(const FileItem& item) const
{
    // The first source that knows the path wins: transfer progress, then a measured folder size,
    // then the item's own size. A fraction of 0.426 becomes 43 percent, and 1.2 is clamped to 100.
    if (const auto arriving = m_arrivingProgress.constFind(item.path);
        arriving != m_arrivingProgress.constEnd())
        return QLocale().toString(qRound(std::clamp(*arriving, 0.0, 1.0) * 100)) + QLocale().percent();
    if (const auto measured = m_measuredFolderSizes.constFind(item.path);
        measured != m_measuredFolderSizes.constEnd())
        return ByteCountFormatter::string(*measured);
    // A folder that has not been measured shows the dashes even if its item carries a size.
    if (item.isFolder() || !item.sizeInBytes)
        return noValue;
    return ByteCountFormatter::string(*item.sizeInBytes);
}

QString FileListModel::modifiedText(const FileItem& item)
{
    if (!item.modifiedAt || !item.modifiedAt->isValid())
        return noValue;
    return QLocale().toString(item.modifiedAt->toLocalTime(), QLocale::ShortFormat);
}

QString FileListModel::text(const FileItem& item, ListColumn column) const
{
    switch (column) {
    case ListColumn::name:
        return LocalPath::visibleText(item.shownName());
    case ListColumn::location:
        // The callback is optional, and calling an empty std::function would throw.
        return locationText ? LocalPath::visibleText(locationText(item)) : QString();
    case ListColumn::size:
        return sizeText(item);
    case ListColumn::modified:
        return modifiedText(item);
    case ListColumn::kind:
        return m_resolver.kindName(item);
    case ListColumn::status:
        return item.status ? item.status->label.value_or(QString()) : QString();
    }
    return {};
}

double FileListModel::opacity(const FileItem& item, ListColumn column) const
{
    // Hidden is tested first, so a hidden item that is also arriving is dimmed in its size column
    // too.
    if (item.isHidden)
        return 0.5;
    if (m_arrivingProgress.contains(item.path))
        return column == ListColumn::size ? 1.0 : 0.5;
    return 1.0;
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a cell, so a valid parent gives 0; otherwise views could take each
    // cell for a parent of the whole list.
    return parent.isValid() ? 0 : int(m_items.size() + m_arrivingRows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ListColumns::all().size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // The bound includes the arriving rows. It has to be checked before item(), which reads its
    // lists without a range check of its own.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto column = ListColumns::fromIndex(index.column());
    if (!column)
        return {};
    const FileItem& item = this->item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(item, *column);
    case Qt::ToolTipRole:
        if (*column == ListColumn::location) {
            // The location column's tooltip gives the parent folder of the item's path; a path
            // without a parent gets no tooltip.
            const auto parent = ProviderPath::parent(item.path);
            return parent ? QVariant(LocalPath::displayText(*parent)) : QVariant();
        }
        if (*column == ListColumn::size && m_arrivingProgress.contains(item.path))
            return arrivingToolTip;
        return {};
    case Qt::TextAlignmentRole:
        if (ListColumns::definition(*column).rightAligned)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole:
        if (*column == ListColumn::name && decoration)
            return decoration(item);
        return {};
    case Qt::AccessibleTextRole:
        if (*column == ListColumn::name && accessibleText)
            return accessibleText(item);
        return {};
    case OpacityRole:
        return opacity(item, *column);
    case ArrivingRole:
        return *column == ListColumn::size && m_arrivingProgress.contains(item.path);
    case PathRole:
        return item.path;
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const auto column = ListColumns::fromIndex(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole) {
        // The date and status titles come from setColumnTitles, the others from the fixed column
        // definitions.
        if (*column == ListColumn::modified)
            return m_dateTitle;
        if (*column == ListColumn::status)
            return m_statusTitle;
        return ListColumns::definition(*column).title;
    }
    if (role == Qt::TextAlignmentRole && ListColumns::definition(*column).rightAligned)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // Columns that are not right-aligned give no alignment, which leaves the choice to the header
    // view.
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // An arriving row is no file yet: nothing can select, open, drag or rename it.
    if (isArrivingRow(index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace Pallesk
