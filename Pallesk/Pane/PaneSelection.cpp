/*
 * Turns the runs of the shared selection model into rows, items and paths, and turns rows or paths
 * back into runs to select. rows() and items() fill a cache on first use, and the signals
 * connected in the constructor empty it, so a reference they return is good only until the next
 * change. selectRows and selectPaths both end in selectRuns, which replaces the selection and
 * moves the current row.
 */
#include "PaneSelection.h"

#include "FileListModel.h"
#include "PaneSelectionModel.h"
#include "SelectionRanges.h"

#include <algorithm>

namespace Pallesk {

PaneSelection::PaneSelection(FileListModel& model)
    : m_model(model), m_selectionModel(std::make_unique<PaneSelectionModel>(
                          &model, [&model] { return int(model.items().size()); }))
{
    // As the context of each connection, the selection model ends them all when it is destroyed
    // with this object, so the captured this is not used afterwards, even if the list model lives
    // on.
    auto* context = m_selectionModel.get();
    auto forget = [this] { forgetItems(); };
    QObject::connect(context, &QItemSelectionModel::selectionChanged, context, forget);
    // The selected items are the rows' items: a change of the rows is a change of them.
    QObject::connect(&model, &QAbstractItemModel::modelReset, context, forget);
    // PaneSelectionModel connected its own handlers first, and Qt calls slots in connection order,
    // so the runs are already up to date when the cache is emptied.
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, context, forget);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, context, forget);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context, forget);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context, forget);
}

// Defined here because the unique_ptr needs the complete PaneSelectionModel, which the header only
// declares.
PaneSelection::~PaneSelection() = default;

QItemSelectionModel& PaneSelection::selectionModel()
{
    return *m_selectionModel;
}

const SelectionRanges::Runs& PaneSelection::runs() const
{
    return m_selectionModel->runs();
}

const QList<int>& PaneSelection::rows() const
{
    if (!m_cache.rows) {
        QList<int> rows = SelectionRanges::rows(m_selectionModel->runs());
        const qsizetype shown = m_model.items().size();
        // Runs may reach past the items: a run of 3 to 6 with 5 items leaves rows 3 and 4.
        rows.removeIf([shown](int row) { return row >= shown; });
        m_cache.rows = std::move(rows);
    }
    return *m_cache.rows;
}

const QList<FileItem>& PaneSelection::items() const
{
    if (!m_cache.items) {
        const auto& shown = m_model.items();
        // Every row selected: the items are the rows' own list, shared rather than copied.
        if (count() == shown.size()) {
            m_cache.items = shown;
        } else {
            QList<FileItem> items;
            items.reserve(count());
            for (const auto& run : m_selectionModel->runs()) {
                for (int row = run.top; row <= run.bottom && row < shown.size(); ++row)
                    items.append(shown.at(row));
            }
            m_cache.items = std::move(items);
        }
    }
    return *m_cache.items;
}

qsizetype PaneSelection::count() const
{
    // Held to the number of items, to agree with rows() and items().
    return std::min<qsizetype>(m_selectionModel->selectedRowCount(), m_model.items().size());
}

QSet<QString> PaneSelection::paths() const
{
    QSet<QString> paths;
    const auto& selected = items();
    paths.reserve(selected.size());
    for (const auto& item : selected)
        paths.insert(item.path);
    return paths;
}

bool PaneSelection::isEmpty() const
{
    return m_selectionModel->runs().isEmpty();
}

bool PaneSelection::isOneFolder() const
{
    // Asking the count first avoids building the item list of a large selection just to answer no.
    if (count() != 1)
        return false;
    const auto& selected = items();
    return selected.size() == 1 && selected.first().isFolder();
}

void PaneSelection::selectRows(const QList<int>& rows)
{
    selectRuns(SelectionRanges::runsOfRows(rows, int(m_model.items().size())));
}

void PaneSelection::selectRuns(const SelectionRanges::Runs& runs)
{
    m_selectionModel->selectRuns(runs);
    // NoUpdate moves the current row without touching the runs just selected. With no runs the
    // current row stays where it was.
    if (!runs.isEmpty())
        m_selectionModel->setCurrentIndex(m_model.index(runs.first().top, 0), QItemSelectionModel::NoUpdate);
}

std::optional<int> PaneSelection::selectPaths(const QSet<QString>& paths)
{
    SelectionRanges::Runs runs;
    if (!paths.isEmpty()) {
        const auto& shown = m_model.items();
        for (int row = 0; row < shown.size(); ++row) {
            if (!paths.contains(shown.at(row).path))
                continue;
            // Rows are visited in ascending order, so a match either extends the last run or
            // starts a new one: matches at 2, 3 and 5 give the runs 2 to 3 and 5 to 5, and the
            // answer is 2.
            if (!runs.isEmpty() && runs.last().bottom == row - 1)
                runs.last().bottom = row;
            else
                runs.append(SelectionRanges::Run{row, row});
        }
    }
    // An empty set of paths, or one that matches nothing, clears the selection here.
    selectRuns(runs);
    if (runs.isEmpty())
        return std::nullopt;
    return runs.first().top;
}

} // namespace Pallesk
