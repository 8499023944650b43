#pragma once

#include "FileItem.h"
#include "ListColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace Pallesk {

class FileTypeResolver;

// The pane's rows (its items: the listing filtered and sorted) in the six list columns; the list, icon and
// column views show this one model through one selection model. Rows change only as a
// whole (one reset) or entry by entry in place, never by reordering. Texts need no widgets.
// After the items come the arriving rows: placeholders of items that transfers are writing into the folder
// and that the listing does not hold yet (a copy is written nameless or under a hidden name until whole).
// They are drawn as arriving items are, take no input (neither enabled nor selectable) and are no part of
// items(), so no count, selection or command sees them; a path that an item has is never one of them, so
// the real row wins once listed.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        // The opacity of the cell: 0.5 for hidden items and for the other columns of an arriving item.
        OpacityRole = Qt::UserRole + 1,
        // True in the size column of an item still arriving (shown in the accent colour).
        ArrivingRole,
        PathRole,
    };

    explicit FileListModel(const FileTypeResolver& resolver, QObject* parent = nullptr);

    // The arriving rows after them are the placeholders given last that the items do not hold.
    void resetRows(QList<FileItem> items);
    // The same, with the placeholders the arriving rows are taken from from now on.
    void resetRows(QList<FileItem> items, QList<FileItem> arrivingPlaceholders);
    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }
    // The item of a row, an arriving row's placeholder included.
    [[nodiscard]] const FileItem& item(int row) const
    {
        return row < m_items.size() ? m_items.at(row) : m_arrivingRows.at(row - m_items.size());
    }
    // The first row of the items holding path (never an arriving row).
    [[nodiscard]] std::optional<int> rowOfPath(const QString& path) const;
    // The arriving rows come from these placeholders (in their order) from now on: when the paths differ the
    // rows are removed and inserted after the items, else a changed placeholder's row is drawn again.
    void setArrivingPlaceholders(QList<FileItem> placeholders);
    [[nodiscard]] const QList<FileItem>& arrivingRows() const { return m_arrivingRows; }
    [[nodiscard]] bool isArrivingRow(int row) const { return row >= m_items.size() && row < rowCount(); }
    // Replaces single rows in place (same path, new values) and redraws them.
    void replaceRows(const QHash<int, FileItem>& rows);
    // The same for rows that are the list `listing` (shared with it): both get the new items. The rows let go
    // of the list while it changes, so it changes in place when nothing else holds it, and share it again.
    void replaceRowsOf(QList<FileItem>& listing, const QHash<int, FileItem>& rows);

    void setMeasuredFolderSizes(const QHash<QString, qint64>& sizes);
    // Items still being copied or moved into the folder (path to the fraction written). Cells read it when
    // they are drawn; refreshArrivingRows redraws the items' rows that changed, this the arriving rows'.
    void setArrivingProgress(const QHash<QString, double>& progressByPath);
    [[nodiscard]] std::optional<double> arrivingProgress(const QString& path) const;
    // Redraws the size cells of the rows, and the whole rows when items came or went (their opacity
    // changed, in every view).
    void refreshArrivingRows(const QList<int>& rows, bool arrivingSetChanged);
    // The titles of the date and status columns for the provider and folder.
    void setColumnTitles(const QString& dateTitle, const QString& statusTitle);
    // Text of the location column (search results); empty when unset.
    std::function<QString(const FileItem&)> locationText;
    // The icon of the name column (set by the views).
    std::function<QVariant(const FileItem&)> decoration;
    // The accessible text of the name column (the name and the words of its badges; set by the views).
    std::function<QString(const FileItem&)> accessibleText;

    [[nodiscard]] QString text(const FileItem& item, ListColumn column) const;
    [[nodiscard]] QString sizeText(const FileItem& item) const;
    [[nodiscard]] static QString modifiedText(const FileItem& item);
    [[nodiscard]] double opacity(const FileItem& item, ListColumn column) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The placeholders whose paths no item has.
    [[nodiscard]] QList<FileItem> unlistedPlaceholders() const;

    const FileTypeResolver& m_resolver;
    QList<FileItem> m_items;
    mutable QHash<QString, int> m_rowsByPath;
    mutable bool m_rowsByPathValid = false;
    QHash<QString, qint64> m_measuredFolderSizes;
    QHash<QString, double> m_arrivingProgress;
    QList<FileItem> m_arrivingPlaceholders;
    QList<FileItem> m_arrivingRows;
    QString m_dateTitle;
    QString m_statusTitle;
};

} // namespace Pallesk
