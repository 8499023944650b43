#include "PaneSelectionModel.h"

#include <QSignalBlocker>

#include <limits>
#include <utility>

namespace Pallesk {

namespace {

using SelectionRanges::Runs;

Runs applied(const Runs& base, const Runs& rows, QItemSelectionModel::SelectionFlags command)
{
    if (rows.isEmpty())
        return base;
    if (command & QItemSelectionModel::Toggle)
        return SelectionRanges::toggled(base, rows);
    if (command & QItemSelectionModel::Deselect)
        return SelectionRanges::subtracted(base, rows);
    if (command & QItemSelectionModel::Select)
        return SelectionRanges::united(base, rows);
    return base;
}

} // namespace

PaneSelectionModel::PaneSelectionModel(QAbstractItemModel* model, std::function<int()> selectableRows,
                                       QObject* parent)
    : QItemSelectionModel(model, parent), m_selectableRows(std::move(selectableRows))
{
    // The base moves or drops its ranges with the rows (connected before these): the runs follow it.
    const auto adopt = [this] { adoptBaseSelection(); };
    connect(model, &QAbstractItemModel::modelReset, this, adopt);
    connect(model, &QAbstractItemModel::layoutChanged, this, adopt);
    // Rows that come or go past the selectable ones (arriving rows, which change with every file a copy
    // brings) hold no selection: a gesture under way (Shift and an arrow key) goes on replacing its rows.
    const auto adoptUnlessUnselectable = [this](const QModelIndex&, int first, int) {
        if (m_selectableRows && first >= m_selectableRows())
            return;
        adoptBaseSelection();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, adoptUnlessUnselectable);
    connect(model, &QAbstractItemModel::rowsRemoved, this, adoptUnlessUnselectable);
    connect(model, &QAbstractItemModel::rowsMoved, this, adopt);
    connect(model, &QAbstractItemModel::columnsInserted, this, adopt);
    connect(model, &QAbstractItemModel::columnsRemoved, this, adopt);
}

void PaneSelectionModel::select(const QItemSelection& selection, SelectionFlags command)
{
    // Column selections are the base's own; the views of the pane select rows.
    if (command == NoUpdate || !model() || (command & Columns)) {
        QItemSelectionModel::select(selection, command);
        if (model() && command != NoUpdate)
            adoptBaseSelection();
        return;
    }
    Runs committed = m_committed;
    Runs pending = m_pending;
    SelectionFlags pendingCommand = m_pendingCommand;
    // The same steps as the base: a clear drops both, a command that does not continue the gesture
    // settles it, and a selecting command starts the next (or replaces the gesture's rows).
    if (command & Clear) {
        committed.clear();
        pending.clear();
    }
    if (!(command & Current)) {
        committed = applied(committed, pending, pendingCommand);
        pending.clear();
    }
    if (command & (Toggle | Select | Deselect)) {
        pending = selectable(SelectionRanges::runs(selection));
        pendingCommand = command;
    }
    change(std::move(committed), std::move(pending), pendingCommand);
}

void PaneSelectionModel::selectRuns(const Runs& runs)
{
    change({}, selectable(runs), ClearAndSelect);
}

Runs PaneSelectionModel::selectable(Runs runs) const
{
    if (!m_selectableRows || runs.isEmpty())
        return runs;
    const int limit = m_selectableRows();
    if (runs.last().bottom < limit)
        return runs;
    return SelectionRanges::subtracted(runs, {SelectionRanges::Run{limit, std::numeric_limits<int>::max()}});
}

void PaneSelectionModel::change(Runs committed, Runs pending, SelectionFlags command)
{
    Runs selected = applied(committed, pending, command);
    m_committed = std::move(committed);
    m_pending = std::move(pending);
    m_pendingCommand = command;
    if (selected == m_selected)
        return;
    const Runs before = std::exchange(m_selected, std::move(selected));
    m_selectedCount = SelectionRanges::rowCount(m_selected);
    const QAbstractItemModel& rows = *model();
    {
        // Clearing and then selecting: neither step compares anything, and neither is told, as the pair
        // is one change.
        const QSignalBlocker quiet(this);
        QItemSelectionModel::select(QItemSelection(), Clear);
        if (!m_selected.isEmpty())
            QItemSelectionModel::select(SelectionRanges::selection(m_selected, rows), Select);
    }
    if (signalsBlocked())
        return;
    const auto change = SelectionRanges::told(SelectionRanges::subtracted(m_selected, before),
                                              SelectionRanges::subtracted(before, m_selected), rows);
    Q_EMIT selectionChanged(change.selected, change.deselected);
}

void PaneSelectionModel::adoptBaseSelection()
{
    m_selected = selectable(SelectionRanges::runs(selection()));
    m_selectedCount = SelectionRanges::rowCount(m_selected);
    m_committed = m_selected;
    m_pending.clear();
    m_pendingCommand = NoUpdate;
}

} // namespace Pallesk
