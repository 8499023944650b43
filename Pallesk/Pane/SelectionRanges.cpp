#include "SelectionRanges.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <vector>

namespace Pallesk::SelectionRanges {

namespace {

struct Run {
    int top;
    int bottom;
};

// The rows of the ranges as disjoint runs, in ascending order.
std::vector<Run> mergedRuns(const QItemSelection& selection)
{
    std::vector<Run> runs;
    runs.reserve(size_t(selection.size()));
    for (const auto& range : selection) {
        if (range.isValid())
            runs.push_back({range.top(), range.bottom()});
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.top < b.top; });
    std::vector<Run> merged;
    for (const Run& run : runs) {
        if (!merged.empty() && run.top <= merged.back().bottom + 1)
            merged.back().bottom = std::max(merged.back().bottom, run.bottom);
        else
            merged.push_back(run);
    }
    return merged;
}

} // namespace

QItemSelection forRows(QList<int> rows, const QAbstractItemModel& model)
{
    QItemSelection selection;
    const int rowCount = model.rowCount();
    const int lastColumn = model.columnCount() - 1;
    if (rowCount == 0 || lastColumn < 0)
        return selection;
    std::sort(rows.begin(), rows.end());
    qsizetype index = 0;
    while (index < rows.size()) {
        const int top = rows.at(index);
        int bottom = top;
        while (index + 1 < rows.size() && rows.at(index + 1) <= bottom + 1)
            bottom = rows.at(++index);
        ++index;
        const int first = std::max(top, 0);
        const int last = std::min(bottom, rowCount - 1);
        if (first <= last)
            selection.append(QItemSelectionRange(model.index(first, 0), model.index(last, lastColumn)));
    }
    return selection;
}

QList<int> rows(const QItemSelection& selection)
{
    const auto runs = mergedRuns(selection);
    QList<int> rows;
    qsizetype count = 0;
    for (const Run& run : runs)
        count += run.bottom - run.top + 1;
    rows.reserve(count);
    for (const Run& run : runs) {
        for (int row = run.top; row <= run.bottom; ++row)
            rows.append(row);
    }
    return rows;
}

qsizetype rowCount(const QItemSelection& selection)
{
    qsizetype count = 0;
    for (const Run& run : mergedRuns(selection))
        count += run.bottom - run.top + 1;
    return count;
}

} // namespace Pallesk::SelectionRanges
