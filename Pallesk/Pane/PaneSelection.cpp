#include "PaneSelection.h"

#include "FileListModel.h"
#include "SelectionRanges.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace Pallesk {

PaneSelection::PaneSelection(FileListModel& model)
    : m_model(model), m_selectionModel(std::make_unique<QItemSelectionModel>(&model))
{
    auto* context = m_selectionModel.get();
    auto forget = [this] { forgetItems(); };
    QObject::connect(context, &QItemSelectionModel::selectionChanged, context, forget);
    // The selected items are the rows' items: a change of the rows is a change of them.
    QObject::connect(&model, &QAbstractItemModel::modelReset, context, forget);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, context, forget);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, context, forget);
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, context, forget);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, context, forget);
}

PaneSelection::~PaneSelection() = default;

const PaneSelection::Cache& PaneSelection::cache() const
{
    if (!m_cache) {
        Cache cache;
        cache.rows = SelectionRanges::rows(m_selectionModel->selection());
        const auto& shown = m_model.items();
        cache.rows.removeIf([&](int row) { return row >= shown.size(); });
        // Every row selected: the items are the rows' own list, shared rather than copied.
        if (cache.rows.size() == shown.size()) {
            cache.items = shown;
        } else {
            cache.items.reserve(cache.rows.size());
            for (const int row : std::as_const(cache.rows))
                cache.items.append(shown.at(row));
        }
        m_cache = std::move(cache);
    }
    return *m_cache;
}

const QList<int>& PaneSelection::rows() const
{
    return cache().rows;
}

const QList<FileItem>& PaneSelection::items() const
{
    return cache().items;
}

qsizetype PaneSelection::count() const
{
    if (m_cache)
        return m_cache->rows.size();
    return std::min<qsizetype>(SelectionRanges::rowCount(m_selectionModel->selection()), m_model.rowCount());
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
    return !m_selectionModel->hasSelection();
}

bool PaneSelection::isOneFolder() const
{
    if (count() != 1)
        return false;
    const auto& selected = items();
    return selected.size() == 1 && selected.first().isFolder();
}

void PaneSelection::selectRows(const QList<int>& rows)
{
    m_selectionModel->select(SelectionRanges::forRows(rows, m_model), QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < m_model.rowCount())
        m_selectionModel->setCurrentIndex(m_model.index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

std::optional<int> PaneSelection::selectPaths(const QSet<QString>& paths)
{
    QItemSelection selection;
    std::optional<int> firstSelected;
    if (!paths.isEmpty()) {
        const auto& shown = m_model.items();
        const int lastColumn = m_model.columnCount() - 1;
        for (int row = 0; row < shown.size(); ++row) {
            if (!paths.contains(shown.at(row).path))
                continue;
            int end = row;
            while (end + 1 < shown.size() && paths.contains(shown.at(end + 1).path))
                ++end;
            selection.select(m_model.index(row, 0), m_model.index(end, lastColumn));
            if (!firstSelected)
                firstSelected = row;
            row = end;
        }
    }
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (firstSelected)
        m_selectionModel->setCurrentIndex(m_model.index(*firstSelected, 0), QItemSelectionModel::NoUpdate);
    return firstSelected;
}

} // namespace Pallesk
