/*
 * Does set arithmetic on selected rows, held as runs that are sorted, disjoint and never adjacent.
 * Selections and row lists are first brought into that form by runs and runsOfRows; united,
 * subtracted and toggled then walk two lists once, and selection turns the result back into
 * whole-row ranges. contains relies on the same order. told and forView shorten a change that is
 * too large to pass on in detail.
 */
#include "SelectionRanges.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <limits>

namespace Pallesk::SelectionRanges {

namespace {

// Adds top ... bottom after the last run, joining it when adjacent or overlapping.
void append(Runs& runs, int top, int bottom)
{
    // Runs must arrive by ascending top. After 2...5, adding 6...8 gives 2...8, while 7...8 starts
    // a new run. The sum is 64-bit because bottom + 1 would overflow at the largest int.
    if (!runs.isEmpty() && qint64(top) <= qint64(runs.last().bottom) + 1)
        runs.last().bottom = std::max(runs.last().bottom, bottom);
    else
        runs.append(Run{top, bottom});
}

Runs merged(Runs runs)
{
    // append compares with the last run only, so the runs have to be sorted by top first.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.top < b.top; });
    Runs result;
    result.reserve(runs.size());
    for (const Run& run : std::as_const(runs))
        append(result, run.top, run.bottom);
    return result;
}

// The rows for which keeps(in a, in b) holds, walking the boundaries of both lists in order.
template <typename Keeps> Runs combined(const Runs& a, const Runs& b, Keeps keeps)
{
    // Larger than any row plus one, so it cannot be mistaken for a real boundary.
    constexpr qint64 end = std::numeric_limits<qint64>::max();
    Runs result;
    qsizetype nextA = 0;
    qsizetype nextB = 0;
    bool inA = false;
    bool inB = false;
    // The boundary each list crosses next: the top of its next run outside one, the row after it inside.
    auto boundary = [end](const Runs& runs, qsizetype next, bool inside) {
        if (next >= runs.size())
            return end;
        return inside ? qint64(runs.at(next).bottom) + 1 : qint64(runs.at(next).top);
    };
    // The walk starts outside both lists, below any row.
    qint64 from = std::numeric_limits<int>::min();
    for (;;) {
        const qint64 atA = boundary(a, nextA, inA);
        const qint64 atB = boundary(b, nextB, inB);
        const qint64 at = std::min(atA, atB);
        if (at == end)
            break;
        // The rows from the last boundary up to this one share one state. Toggling 2...5 with
        // 4...8 meets the boundaries 2, 4, 6 and 9 and keeps 2...3 and 6...8.
        if (at > from && keeps(inA, inB))
            append(result, int(from), int(at - 1));
        // Both lists may cross at the same row, so each is tested on its own. A list moves to its
        // next run only when it leaves one.
        if (atA == at) {
            nextA += inA ? 1 : 0;
            inA = !inA;
        }
        if (atB == at) {
            nextB += inB ? 1 : 0;
            inB = !inB;
        }
        from = at;
    }
    return result;
}

} // namespace

QItemSelection forRows(QList<int> rows, const QAbstractItemModel& model)
{
    return selection(runsOfRows(std::move(rows), model.rowCount()), model);
}

QList<int> rows(const QItemSelection& selection)
{
    // Going through runs lists a row once even if several ranges cover it.
    return rows(runs(selection));
}

QList<int> rows(const Runs& runs)
{
    QList<int> rows;
    rows.reserve(rowCount(runs));
    for (const Run& run : runs) {
        for (int row = run.top; row <= run.bottom; ++row)
            rows.append(row);
    }
    return rows;
}

qsizetype rowCount(const QItemSelection& selection)
{
    return rowCount(runs(selection));
}

qsizetype rowCount(const Runs& runs)
{
    qsizetype count = 0;
    // Both ends count, so 2...5 holds 4 rows; widening first keeps the subtraction from
    // overflowing.
    for (const Run& run : runs)
        count += qsizetype(run.bottom) - run.top + 1;
    return count;
}

Runs runs(const QItemSelection& selection)
{
    Runs runs;
    runs.reserve(selection.size());
    for (const auto& range : selection) {
        if (range.isValid())
            runs.append(Run{range.top(), range.bottom()});
    }
    return merged(std::move(runs));
}

Runs runsOfRows(QList<int> rows, int rowCount)
{
    std::sort(rows.begin(), rows.end());
    Runs runs;
    for (const int row : std::as_const(rows)) {
        // Rows outside the model are dropped and duplicates join their run: 3, 1, 3, 2, -1 becomes
        // 1...3.
        if (row >= 0 && row < rowCount)
            append(runs, row, row);
    }
    return runs;
}

QItemSelection selection(const Runs& runs, const QAbstractItemModel& model)
{
    QItemSelection selection;
    const int rowCount = model.rowCount();
    const int lastColumn = model.columnCount() - 1;
    if (rowCount == 0 || lastColumn < 0)
        return selection;
    selection.reserve(runs.size());
    for (const Run& run : runs) {
        // Runs are cut to the model: in 10 rows, 8...12 becomes 8...9 and 12...14 disappears.
        const int first = std::max(run.top, 0);
        const int last = std::min(run.bottom, rowCount - 1);
        if (first <= last)
            selection.append(QItemSelectionRange(model.index(first, 0), model.index(last, lastColumn)));
    }
    return selection;
}

Runs united(const Runs& a, const Runs& b)
{
    return combined(a, b, [](bool inA, bool inB) { return inA || inB; });
}

Runs subtracted(const Runs& a, const Runs& b)
{
    return combined(a, b, [](bool inA, bool inB) { return inA && !inB; });
}

Runs toggled(const Runs& a, const Runs& b)
{
    return combined(a, b, [](bool inA, bool inB) { return inA != inB; });
}

bool contains(const Runs& runs, int row)
{
    // The first run that does not end above the row.
    const auto run = std::lower_bound(runs.cbegin(), runs.cend(), row,
                                      [](const Run& run, int row) { return run.bottom < row; });
    // Sorted, disjoint runs have ascending bottoms, which the binary search needs. With 2...4 and
    // 8...9, row 6 finds 8...9, whose top lies below the row in the list, so it is not contained.
    return run != runs.cend() && run->top <= row;
}

Change told(const Runs& selected, const Runs& deselected, const QAbstractItemModel& model)
{
    // Counts runs, not rows: a single run of any length is told exactly.
    if (selected.size() + deselected.size() <= manyRows)
        return {selection(selected, model), selection(deselected, model)};
    // One range from the first to the last run: 1...2 and 8...9 become 1...9, so the rows between
    // are named although they did not change.
    auto bounds = [&model](const Runs& runs) {
        return runs.isEmpty() ? QItemSelection()
                              : selection(Runs{Run{runs.first().top, runs.last().bottom}}, model);
    };
    return {bounds(selected), bounds(deselected)};
}

ViewChange forView(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Counts rows over both sides and stops early once past the limit, so the number serves for
    // the comparison only.
    qsizetype rows = 0;
    for (const QItemSelection* side : {&selected, &deselected}) {
        for (const auto& range : *side) {
            rows += range.height();
            if (rows > manyRows)
                break;
        }
    }
    if (rows <= manyRows)
        return {selected, deselected, false};
    // Keeps the top row of the first range, over that range's columns; an empty side stays empty.
    auto firstRow = [](const QItemSelection& selection) {
        QItemSelection row;
        if (!selection.isEmpty()) {
            const QItemSelectionRange& first = selection.first();
            const QModelIndex topLeft = first.topLeft();
            row.append(QItemSelectionRange(topLeft, topLeft.siblingAtColumn(first.right())));
        }
        return row;
    };
    // The flag marks that the two selections stand for a larger change and do not list it.
    return {firstRow(selected), firstRow(deselected), true};
}

} // namespace Pallesk::SelectionRanges
