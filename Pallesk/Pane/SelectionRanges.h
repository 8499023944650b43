#pragma once

#include <QItemSelection>
#include <QList>

class QAbstractItemModel;

namespace Pallesk {

// The pane's selection as whole rows: ranges that span every column, one per run of adjacent rows, so a
// selection of all rows of a large folder is one range. Counting and listing walk the ranges, never the
// model's rows, and a row counts as selected when any cell of it is (the views select whole rows).
namespace SelectionRanges {

// One range per run of adjacent rows of rows (in any order, repeats and rows outside the model ignored).
[[nodiscard]] QItemSelection forRows(QList<int> rows, const QAbstractItemModel& model);
// The selected rows, ascending, each once.
[[nodiscard]] QList<int> rows(const QItemSelection& selection);
// How many rows are selected, from the ranges alone.
[[nodiscard]] qsizetype rowCount(const QItemSelection& selection);

} // namespace SelectionRanges

} // namespace Pallesk
