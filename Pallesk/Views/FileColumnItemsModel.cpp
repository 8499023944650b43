/*
 * Serves a flat list of items to a list view and replaces it only as a whole, with a model reset
 * that also drops the view's selection and current row.
 */
#include "FileColumnItemsModel.h"

#include "LocalPath.h"

namespace Pallesk {

void FileColumnItemsModel::setItems(QList<FileItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int FileColumnItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant FileColumnItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return LocalPath::visibleText(m_items.at(index.row()).shownName());
    return {};
}

} // namespace Pallesk
