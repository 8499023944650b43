#include "FileSortOrder.h"

#include "ParallelShares.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace Pallesk {

namespace {

// Finder-style comparison: the user's language, letter case ignored, digit runs by value. The C locale has
// no collation rules of its own (and no numeric mode), so it falls back to English ones.
QCollator makeCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

// A collator is not safe to share between threads; each thread keeps its own.
const QCollator& collator()
{
    thread_local const QCollator shared = makeCollator();
    return shared;
}

// Below this many items per thread a sort runs on the calling thread alone.
constexpr size_t entriesPerShare = 4096;

int sign(int value)
{
    return (value > 0) - (value < 0);
}

template <class T> int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// One item with everything its comparisons need, computed once before sorting: the field's number (size or
// time) or, for the status, its label's key.
struct SortEntry {
    QCollatorSortKey nameKey;
    std::optional<QCollatorSortKey> labelKey;
    qint64 value = 0;
    bool isFolder = false;
    bool isActive = false;
};

SortEntry makeEntry(const FileItem& item, FileSortField field,
                    const QHash<QString, qint64>& measuredFolderSizes)
{
    SortEntry entry{collator().sortKey(item.shownName()), std::nullopt};
    entry.isFolder = item.isFolder();
    switch (field) {
    case FileSortField::name:
        break;
    case FileSortField::size: {
        const auto measured = measuredFolderSizes.constFind(item.path);
        entry.value = measured != measuredFolderSizes.cend() ? *measured : item.sizeInBytes.value_or(-1);
        break;
    }
    case FileSortField::modifiedAt:
        entry.value = item.modifiedAt && item.modifiedAt->isValid() ? item.modifiedAt->toMSecsSinceEpoch()
                                                                    : std::numeric_limits<qint64>::min();
        break;
    case FileSortField::status:
        entry.isActive = item.status && item.status->isActive;
        entry.labelKey = collator().sortKey(item.status ? item.status->label.value_or(QString()) : QString());
        break;
    }
    return entry;
}

// Puts items in the order of positions (the item at positions[i] goes to i) by following its cycles, each
// item moved once: no second list of the items is made. positions is used up.
void permute(QList<FileItem>& items, std::vector<qsizetype>& positions)
{
    FileItem* const data = items.data();
    for (qsizetype start = 0; start < qsizetype(positions.size()); ++start) {
        if (positions[size_t(start)] == start)
            continue;
        FileItem held = std::move(data[start]);
        qsizetype hole = start;
        for (;;) {
            const qsizetype from = std::exchange(positions[size_t(hole)], hole);
            if (from == start) {
                data[hole] = std::move(held);
                break;
            }
            data[hole] = std::move(data[from]);
            hole = from;
        }
    }
}

int compareField(const SortEntry& a, const SortEntry& b, FileSortField field)
{
    switch (field) {
    case FileSortField::name:
        return sign(a.nameKey.compare(b.nameKey));
    case FileSortField::size:
    case FileSortField::modifiedAt:
        return compareValues(a.value, b.value);
    case FileSortField::status:
        if (a.isActive != b.isActive)
            return a.isActive ? 1 : -1;
        return sign(a.labelKey->compare(*b.labelKey));
    }
    return 0;
}

bool entryPrecedes(const SortEntry& a, const SortEntry& b, const FileSortOrder& order)
{
    // Folders first in both directions; packages count as files.
    if (a.isFolder != b.isFolder)
        return a.isFolder;
    const int result = compareField(a, b, order.field);
    if (result != 0)
        return order.isAscending ? result < 0 : result > 0;
    // The name tie-break is ascending in both directions.
    return a.nameKey.compare(b.nameKey) < 0;
}

} // namespace

const QList<FileSortField>& FileSortFields::all()
{
    static const QList<FileSortField> fields{FileSortField::name, FileSortField::size,
                                             FileSortField::modifiedAt, FileSortField::status};
    return fields;
}

QString FileSortFields::rawValue(FileSortField field)
{
    switch (field) {
    case FileSortField::name:
        return QStringLiteral("name");
    case FileSortField::size:
        return QStringLiteral("size");
    case FileSortField::modifiedAt:
        return QStringLiteral("modifiedAt");
    case FileSortField::status:
        return QStringLiteral("status");
    }
    return {};
}

std::optional<FileSortField> FileSortFields::fromRawValue(const QString& text)
{
    for (const auto field : all()) {
        if (rawValue(field) == text)
            return field;
    }
    return std::nullopt;
}

QList<FileItem> FileSortOrder::sort(QList<FileItem> items,
                                    const QHash<QString, qint64>& measuredFolderSizes) const
{
    std::vector<qsizetype> sources;
    return sort(std::move(items), measuredFolderSizes, sources);
}

QList<FileItem> FileSortOrder::sort(QList<FileItem> items, const QHash<QString, qint64>& measuredFolderSizes,
                                    std::vector<qsizetype>& sources) const
{
    // Sort keys are the costly part of a large sort: each share of the items gets its keys on its own thread
    // (the collator is per thread), then sorts its run of positions, and the sorted runs are merged.
    // Positions, not entries, are sorted: a sort key has no cheap move.
    const auto shares = ParallelShares::split(size_t(items.size()), entriesPerShare);
    std::vector<qsizetype> positions(size_t(items.size()));
    std::iota(positions.begin(), positions.end(), 0);
    {
        std::vector<std::optional<SortEntry>> entries(positions.size());
        const auto precedes = [this, &entries](qsizetype a, qsizetype b) {
            return entryPrecedes(*entries[size_t(a)], *entries[size_t(b)], *this);
        };
        const QList<FileItem>& source = items;
        ParallelShares::run(shares, [&](ParallelShares::Share share) {
            for (size_t index = share.begin; index < share.end; ++index)
                entries[index] = makeEntry(source[qsizetype(index)], field, measuredFolderSizes);
            std::stable_sort(positions.begin() + share.begin, positions.begin() + share.end, precedes);
        });
        // Merging neighbouring runs keeps the earlier run's items first among equals, as one stable sort
        // would. The merges of one round are apart from each other and run at once.
        for (size_t width = 1; width < shares.size(); width *= 2) {
            std::vector<ParallelShares::Share> merges;
            for (size_t first = 0; first + width < shares.size(); first += 2 * width)
                merges.push_back({first, std::min(first + 2 * width, shares.size())});
            ParallelShares::run(merges, [&](ParallelShares::Share merge) {
                const auto begin = positions.begin() + qsizetype(shares[merge.begin].begin);
                const auto middle = positions.begin() + qsizetype(shares[merge.begin + width].begin);
                const auto end = positions.begin() + qsizetype(shares[merge.end - 1].end);
                std::inplace_merge(begin, middle, end, precedes);
            });
        }
        // The keys go before the items move: a large folder never holds both with a second list.
    }
    sources = positions;
    if (items.isDetached()) {
        permute(items, positions);
        return items;
    }
    // A list shared with others is left as it is: the sorted copy is filled by every share at once, which
    // costs as much as a round of merges.
    QList<FileItem> sorted(items.size());
    FileItem* const target = sorted.data();
    const QList<FileItem>& source = items;
    ParallelShares::run(shares, [&](ParallelShares::Share share) {
        for (size_t index = share.begin; index < share.end; ++index)
            target[index] = source[positions[index]];
    });
    return sorted;
}

bool FileSortOrder::precedes(const FileItem& a, const FileItem& b,
                             const QHash<QString, qint64>& measuredFolderSizes) const
{
    return entryPrecedes(makeEntry(a, field, measuredFolderSizes), makeEntry(b, field, measuredFolderSizes),
                         *this);
}

int compareNames(const QString& a, const QString& b)
{
    return sign(collator().compare(a, b));
}

} // namespace Pallesk
