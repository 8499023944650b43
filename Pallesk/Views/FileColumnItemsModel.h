#pragma once

#include "FileItem.h"

#include <QAbstractListModel>

namespace Pallesk {

// The rows of an ancestor or preview column: one folder's visible items. The display text is the shown
// name, which type-select matches.
class FileColumnItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<FileItem> items);
    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<FileItem> m_items;
};

} // namespace Pallesk
