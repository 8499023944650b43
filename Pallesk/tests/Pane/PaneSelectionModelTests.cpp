// The pane's selection model against Qt's own: every sequence of selection commands the views and the pane
// send leaves the same rows selected, and each change is told once, with exactly the rows that changed (a
// change of many runs by its first and last rows).
#include "PaneSelectionModel.h"
#include "SelectionRanges.h"

#include <QAbstractTableModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Pallesk;
using Flags = QItemSelectionModel::SelectionFlags;

namespace {

// Rows of three columns that a test can insert into.
class Rows : public QAbstractTableModel {
public:
    explicit Rows(int count) : m_count(count) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void insertAt(int row, int count)
    {
        beginInsertRows({}, row, row + count - 1);
        m_count += count;
        endInsertRows();
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    int m_count;
};

// A selection command: rows top ... bottom (columns left ... right) with the flags.
struct Step {
    int top;
    int bottom;
    Flags flags;
    int left = 0;
    int right = 2;
};

const Flags clearAndSelect = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
const Flags selectCurrent = QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
const Flags toggle = QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
const Flags selectRows = QItemSelectionModel::Select;
const Flags deselectRows = QItemSelectionModel::Deselect;

QItemSelection rangeOf(const QAbstractItemModel& model, const Step& step)
{
    if (step.top < 0)
        return {};
    return QItemSelection(model.index(step.top, step.left), model.index(step.bottom, step.right));
}

QList<int> rowsOf(const QItemSelection& selection)
{
    return SelectionRanges::rows(selection);
}

QList<int> minus(const QList<int>& a, const QList<int>& b)
{
    QList<int> result;
    for (const int row : a) {
        if (!b.contains(row))
            result.append(row);
    }
    return result;
}

struct Sequence {
    const char* name;
    QList<Step> steps;
};

} // namespace

TEST(PaneSelectionModelTest, EveryCommandSelectsTheRowsQtWouldAndTellsTheChangeOnce)
{
    const QList<Sequence> sequences{
        {"a click, then Shift-clicks that grow and shrink the range",
         {{2, 2, clearAndSelect}, {2, 6, selectCurrent}, {2, 4, selectCurrent}}},
        {"Ctrl-clicks toggle rows, a Shift-click extends from the last",
         {{1, 1, clearAndSelect}, {5, 5, toggle}, {1, 1, toggle}, {5, 8, selectCurrent}}},
        {"select, deselect and toggle runs",
         {{0, 3, selectRows}, {7, 9, selectRows}, {2, 8, deselectRows}, {1, 9, toggle}, {4, 4, selectRows}}},
        {"a rubber band replaces the selection at each step",
         {{3, 3, clearAndSelect},
          {1, 3, QItemSelectionModel::Clear | selectCurrent},
          {1, 6, QItemSelectionModel::Clear | selectCurrent}}},
        {"a cell of a row stands for the row", {{4, 5, selectRows, 1, 1}, {5, 5, deselectRows}}},
        {"selecting what is selected changes nothing", {{2, 5, clearAndSelect}, {3, 4, selectRows}}},
        {"clearing", {{2, 5, clearAndSelect}, {-1, -1, QItemSelectionModel::Clear}}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        Rows rows(10);
        PaneSelectionModel ours(&rows);
        QItemSelectionModel qt(&rows);
        QSignalSpy changes(&ours, &QItemSelectionModel::selectionChanged);
        for (const Step& step : sequence.steps) {
            const QList<int> before = rowsOf(ours.selection());
            changes.clear();
            ours.select(rangeOf(rows, step), step.flags);
            qt.select(rangeOf(rows, step), step.flags);
            const QList<int> after = rowsOf(ours.selection());
            ASSERT_EQ(after, rowsOf(qt.selection())) << step.top << "-" << step.bottom;
            EXPECT_EQ(SelectionRanges::rows(ours.runs()), after);
            EXPECT_EQ(ours.selectedRowCount(), after.size());
            if (before == after) {
                EXPECT_EQ(changes.size(), 0);
                continue;
            }
            ASSERT_EQ(changes.size(), 1);
            const auto selected = changes.first().at(0).value<QItemSelection>();
            const auto deselected = changes.first().at(1).value<QItemSelection>();
            EXPECT_EQ(rowsOf(selected), minus(after, before));
            EXPECT_EQ(rowsOf(deselected), minus(before, after));
            for (const auto& range : selected + deselected)
                EXPECT_EQ(range.width(), 3) << "whole rows";
        }
    }
}

// Replacing one run with many separate rows and back, as Quick Select and its Escape do: one change each,
// told by the rows from the first that changed to the last; a change of a few runs is told run by run.
TEST(PaneSelectionModelTest, ManySeparateRowsReplaceOneRunAndBack)
{
    Rows rows(20000);
    PaneSelectionModel selection(&rows);
    QSignalSpy changes(&selection, &QItemSelectionModel::selectionChanged);
    selection.select(QItemSelection(rows.index(0, 0), rows.index(19999, 2)),
                     QItemSelectionModel::ClearAndSelect);
    SelectionRanges::Runs everyOther;
    for (int row = 1; row < 20000; row += 2)
        everyOther.append({row, row});
    selection.selectRuns(everyOther);
    EXPECT_EQ(selection.selectedRowCount(), 10000);
    EXPECT_EQ(selection.selection().size(), 10000);
    EXPECT_TRUE(selection.containsRow(19999));
    EXPECT_FALSE(selection.containsRow(19998));
    ASSERT_EQ(changes.size(), 2);
    auto told = [&changes](int side) {
        const auto ranges = changes.last().at(side).value<QItemSelection>();
        return ranges.isEmpty() ? QList<int>()
                                : QList<int>{int(ranges.size()), ranges.first().top(),
                                             ranges.first().bottom(), ranges.first().width()};
    };
    EXPECT_EQ(told(0), QList<int>());
    EXPECT_EQ(told(1), (QList<int>{1, 0, 19998, 3}));

    selection.select(QItemSelection(rows.index(0, 0), rows.index(19999, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(selection.selection().size(), 1);
    EXPECT_EQ(selection.selectedRowCount(), 20000);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(told(0), (QList<int>{1, 0, 19998, 3}));
    EXPECT_EQ(told(1), QList<int>());

    SelectionRanges::Runs afew;
    for (int row = 100; row < 100 + 2 * 32; row += 2)
        afew.append({row, row});
    selection.selectRuns(afew);
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes.last().at(0).value<QItemSelection>().size(), 0);
    EXPECT_EQ(changes.last().at(1).value<QItemSelection>().size(), 32 + 1) << "the rows around each";
}

// The rows move or go away under the selection: the runs follow what Qt keeps.
TEST(PaneSelectionModelTest, TheRunsFollowTheModelsRows)
{
    Rows rows(10);
    PaneSelectionModel selection(&rows);
    selection.selectRuns({{2, 3}, {6, 6}});
    rows.insertAt(0, 2);
    EXPECT_EQ(SelectionRanges::rows(selection.runs()), (QList<int>{4, 5, 8}));
    EXPECT_EQ(rowsOf(selection.selection()), (QList<int>{4, 5, 8}));
    selection.select(QItemSelection(rows.index(0, 0), rows.index(0, 2)), QItemSelectionModel::Select);
    EXPECT_EQ(rowsOf(selection.selection()), (QList<int>{0, 4, 5, 8}));

    rows.reset();
    EXPECT_TRUE(selection.runs().isEmpty());
    EXPECT_EQ(selection.selectedRowCount(), 0);
    EXPECT_FALSE(selection.hasSelection());
}

// Rows added past the selectable ones (the pane's arriving rows) leave a gesture under way as it was: its
// next step still replaces the gesture's rows, so Shift+Up shrinks what Shift+Down grew.
TEST(PaneSelectionModelTest, RowsPastTheSelectableOnesLeaveAGestureGoingOn)
{
    Rows rows(10);
    int selectable = 10;
    PaneSelectionModel selection(&rows, [&] { return selectable; });
    selection.select(rangeOf(rows, {2, 2, clearAndSelect}), clearAndSelect);
    selection.select(rangeOf(rows, {2, 6, selectCurrent}), selectCurrent);
    rows.insertAt(10, 2);
    selection.select(rangeOf(rows, {2, 4, selectCurrent}), selectCurrent);
    EXPECT_EQ(SelectionRanges::rows(selection.runs()), (QList<int>{2, 3, 4}));
}
