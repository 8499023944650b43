#pragma once

#include "BatchRenamePlan.h"

#include <QAbstractTableModel>

#include <optional>

namespace Pallesk {

// The sheet's preview: "Original Name" and "New Name" per item. Without a plan both columns show the
// current names, the new one dimmed; an unchanged new name is grey, a problem red with its message as tool
// tip.
class BatchRenamePreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BatchRenamePreviewModel(QList<FileItem> items, QObject* parent = nullptr);

    void setPlan(std::optional<BatchRenamePlan> plan);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<FileItem> m_items;
    std::optional<BatchRenamePlan> m_plan;
};

} // namespace Pallesk
