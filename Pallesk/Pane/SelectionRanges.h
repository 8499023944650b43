#pragma once

#include <QItemSelection>
#include <QList>

class QAbstractItemModel;

namespace Pallesk {

// The pane's selection as whole rows: ranges that span every column, one per run of adjacent rows, so a
// selection of all rows of a large folder is one range. Counting and listing walk the ranges, never the
// model's rows, and a row counts as selected when any cell of it is (the views select whole rows).
namespace SelectionRanges {

// A run of adjacent rows, top to bottom, both included.
struct Run {
    int top = 0;
    int bottom = 0;
    friend bool operator==(const Run&, const Run&) = default;
};
// Disjoint runs in ascending order, no two of them adjacent.
using Runs = QList<Run>;

// One range per run of adjacent rows of rows (in any order, repeats and rows outside the model ignored).
[[nodiscard]] QItemSelection forRows(QList<int> rows, const QAbstractItemModel& model);
// The selected rows, ascending, each once.
[[nodiscard]] QList<int> rows(const QItemSelection& selection);
[[nodiscard]] QList<int> rows(const Runs& runs);
// How many rows are selected, from the ranges alone.
[[nodiscard]] qsizetype rowCount(const QItemSelection& selection);
[[nodiscard]] qsizetype rowCount(const Runs& runs);

// The rows of the ranges (whatever columns they span) as runs.
[[nodiscard]] Runs runs(const QItemSelection& selection);
// The runs of rows (in any order, repeats and rows outside 0 ..< rowCount ignored).
[[nodiscard]] Runs runsOfRows(QList<int> rows, int rowCount);
// One range spanning every column per run.
[[nodiscard]] QItemSelection selection(const Runs& runs, const QAbstractItemModel& model);

// The set operations of runs, each one walk through both lists.
[[nodiscard]] Runs united(const Runs& a, const Runs& b);
[[nodiscard]] Runs subtracted(const Runs& a, const Runs& b);
// The rows in exactly one of a and b.
[[nodiscard]] Runs toggled(const Runs& a, const Runs& b);

// Whether row is in one of the runs: a binary search.
[[nodiscard]] bool contains(const Runs& runs, int row);

// More rows than a viewport shows, and more runs than are worth a range each in a change.
inline constexpr qsizetype manyRows = 64;

// What a change of the selection tells its listeners: the rows that became selected and the rows that no
// longer are. A change of at most manyRows runs is told exactly, a range per run; a larger one (a Quick
// Select's) by one range on each side from its first row to its last, which also spans rows that did not
// change, as a range per run costs more to build than the change itself and every view repaints its whole
// viewport for such a change anyway.
struct Change {
    QItemSelection selected;
    QItemSelection deselected;
};
[[nodiscard]] Change told(const Runs& selected, const Runs& deselected, const QAbstractItemModel& model);

// What a view repaints for a change of the selection. A change of more than manyRows rows repaints the
// whole viewport, as working out each range's rectangle (in the icon grid, each row's) costs far more than
// drawing the visible rows again; the view's own handling then gets the first row of each side alone, which
// is what it announces to accessibility.
struct ViewChange {
    QItemSelection selected;
    QItemSelection deselected;
    bool repaintsViewport = false;
};
[[nodiscard]] ViewChange forView(const QItemSelection& selected, const QItemSelection& deselected);

} // namespace SelectionRanges

} // namespace Pallesk
