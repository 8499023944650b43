/*
 * Feeds a two-column table of original and new names, one row per file. Rows come from the plan's
 * entries when there is a plan and from the plain items otherwise; setPlan switches between them
 * inside a model reset, so views never mix row counts of the two.
 */
#include "BatchRenamePreviewModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace Pallesk {

BatchRenamePreviewModel::BatchRenamePreviewModel(QList<FileItem> items, QObject* parent)
    : QAbstractTableModel(parent), m_items(std::move(items))
{}

void BatchRenamePreviewModel::setPlan(std::optional<BatchRenamePlan> plan)
{
    beginResetModel();
    m_plan = std::move(plan);
    endResetModel();
}

int BatchRenamePreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_plan ? m_plan->entries.size() : m_items.size());
}

int BatchRenamePreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BatchRenamePreviewModel::data(const QModelIndex& index, int role) const
{
    // rowCount follows the same source as the lookups below, which keeps both at() calls in range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool newColumn = index.column() == 1;
    const BatchRenameEntry* entry = m_plan ? &m_plan->entries.at(index.row()) : nullptr;
    const QString original = entry ? entry->item.name : m_items.at(index.row()).name;
    const QPalette palette = QApplication::palette();
    switch (role) {
    case Qt::DisplayRole:
        // Without a plan the second column repeats the original name, shown in the disabled
        // colour.
        return newColumn && entry ? entry->newName : original;
    case Qt::ForegroundRole:
        if (!newColumn)
            return {};
        if (!entry)
            return palette.color(QPalette::Disabled, QPalette::Text);
        // Tested before isChanged, so an entry with a problem is red even if its name stays the
        // same.
        if (entry->problem)
            return QColor(Qt::red);
        if (!entry->isChanged())
            return palette.color(QPalette::PlaceholderText);
        return {};
    case Qt::ToolTipRole:
        if (newColumn && entry && entry->problem)
            return BatchRenameEntry::message(*entry->problem);
        return {};
    default:
        return {};
    }
}

QVariant BatchRenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Original Name") : QStringLiteral("New Name");
}

} // namespace Pallesk
