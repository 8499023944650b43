/*
 * Ties one folder's items to the list view that shows them. An ancestor or preview column feeds
 * m_items into a model of its own; the current column displays the pane's model instead, and its
 * m_items serve the bounds check and the path lookup. Both kinds make themselves a child of their
 * list view, so deleting the view deletes the column too.
 */
#include "FileColumn.h"

#include "FileColumnItemsModel.h"
#include "FileColumnTableView.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace Pallesk {

FileColumn::FileColumn(Role role, QString folderPath, QWidget* container)
    : m_role(role), m_folderPath(std::move(folderPath)), m_tableView(new FileColumnTableView(container))
{
    setParent(m_tableView);
    m_ownModel = new FileColumnItemsModel(this);
    m_tableView->setModel(m_ownModel);
    m_tableView->setFocusable(false);
}

FileColumn::FileColumn(QString folderPath, QAbstractItemModel* paneModel, QItemSelectionModel* paneSelection,
                       QWidget* container)
    : m_role(Role::current), m_folderPath(std::move(folderPath)),
      m_tableView(new FileColumnTableView(container))
{
    setParent(m_tableView);
    m_tableView->setModel(paneModel);
    // A view refuses a selection model that belongs to another model, so on a mismatch it keeps
    // the one it made itself.
    if (paneSelection && paneSelection->model() == paneModel)
        m_tableView->setSelectionModel(paneSelection);
    m_tableView->setFocusable(true);
}

void FileColumn::setItems(QList<FileItem> items)
{
    m_items = std::move(items);
    if (m_ownModel)
        m_ownModel->setItems(m_items);
}

QList<int> FileColumn::selectedRows() const
{
    QList<int> rows;
    if (!m_tableView->selectionModel())
        return rows;
    // Selecting whole rows can yield an index for each model column, so only the shown column
    // counts and a row is listed once.
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedIndexes())
        if (index.column() == m_tableView->modelColumn() && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FileColumn::selectRows(const QList<int>& rows)
{
    QList<int> wanted;
    for (int row : rows)
        if (row >= 0 && row < m_items.size() && !wanted.contains(row))
            wanted << row;
    std::sort(wanted.begin(), wanted.end());
    // Both lists are sorted and free of duplicates, so they compare directly: with five items, {3,
    // 1, 1, 9} becomes {1, 3} and equals a selection of rows 1 and 3.
    if (wanted == selectedRows())
        return;
    QItemSelection selection;
    QAbstractItemModel* model = m_tableView->model();
    for (int row : wanted) {
        const QModelIndex index = model->index(row, m_tableView->modelColumn());
        selection.select(index, index);
    }
    m_tableView->selectionModel()->select(selection,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileColumn::showItems(QList<FileItem> items, const QString& selectPath)
{
    // The items go in first because selectRows drops rows outside m_items.
    setItems(std::move(items));
    int row = -1;
    if (!selectPath.isEmpty()) {
        const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                        [&](const FileItem& item) { return item.path == selectPath; });
        if (found != m_items.cend())
            row = int(found - m_items.cbegin());
    }
    selectRows(row >= 0 ? QList<int>{row} : QList<int>{});
    if (row >= 0)
        m_tableView->scrollTo(m_tableView->model()->index(row, m_tableView->modelColumn()));
}

} // namespace Pallesk
