#pragma once

#include "SelectionRanges.h"

#include <QItemSelectionModel>

#include <functional>

namespace Pallesk {

// The pane's one selection model, of whole rows. QItemSelectionModel works out each change by comparing
// every old range with every new one, which grows with the square of the runs: replacing one run with
// thousands of separate rows (a Quick Select over a selected folder, or restoring such a selection) took
// tens of seconds. This one does the arithmetic on sorted runs of rows, one walk per change, hands the
// result to the base as a replacement of an empty selection, which it takes without comparing, and tells
// the views and readers about the change once, with the rows that became selected and the ones that no
// longer are (a change of many runs by the first and last of them, SelectionRanges::told). Qt's isSelected
// walks every range, so a view that draws many cells asks containsRow instead. The selection of a gesture in
// progress (the views' Shift-click and Shift-arrow, which replace it at each step) is kept apart as the base
// keeps it. Every range stands for its whole rows. Rows from selectableRows() on (the pane's arriving rows)
// are never selected, whatever a gesture or a command covers.
class PaneSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    // Without selectableRows every row of the model can be selected.
    explicit PaneSelectionModel(QAbstractItemModel* model, std::function<int()> selectableRows = {},
                                QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    // Replaces the selection with these rows.
    void selectRuns(const SelectionRanges::Runs& runs);

    // The selected rows as runs, and how many rows they hold.
    [[nodiscard]] const SelectionRanges::Runs& runs() const { return m_selected; }
    [[nodiscard]] qsizetype selectedRowCount() const { return m_selectedCount; }
    // Whether the row is selected, in the time of a binary search over the runs.
    [[nodiscard]] bool containsRow(int row) const { return SelectionRanges::contains(m_selected, row); }

private:
    void change(SelectionRanges::Runs committed, SelectionRanges::Runs pending, SelectionFlags command);
    // Takes over the selection the base has after a change of the model's rows.
    void adoptBaseSelection();
    // The runs without the rows that cannot be selected.
    [[nodiscard]] SelectionRanges::Runs selectable(SelectionRanges::Runs runs) const;

    std::function<int()> m_selectableRows;

    // The selection before the gesture in progress, the gesture's rows and how it applies them.
    SelectionRanges::Runs m_committed;
    SelectionRanges::Runs m_pending;
    SelectionFlags m_pendingCommand = NoUpdate;
    SelectionRanges::Runs m_selected;
    qsizetype m_selectedCount = 0;
};

} // namespace Pallesk
