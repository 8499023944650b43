#pragma once

#include "FileItem.h"

#include <QObject>
#include <QSet>

class QAbstractItemModel;
class QItemSelectionModel;
class QWidget;

namespace Pallesk {

class FileColumnItemsModel;
class FileColumnTableView;

// One column of the column view: an ancestor column (a folder above the shown one, with the way down
// selected), the current column (the pane's own rows and selection) or a preview column (the contents of the
// one selected folder). Only the current column takes the focus.
class FileColumn : public QObject {
    Q_OBJECT
public:
    enum class Role { ancestor, current, preview };

    // An ancestor or preview column with rows of its own. The column belongs to its list view, which the
    // strip owns while the column is shown; removing the view from the strip ends the column.
    FileColumn(Role role, QString folderPath, QWidget* container);
    // The current column, showing the pane's model through the pane's selection model.
    FileColumn(QString folderPath, QAbstractItemModel* paneModel, QItemSelectionModel* paneSelection,
               QWidget* container);

    [[nodiscard]] Role role() const { return m_role; }
    [[nodiscard]] FileColumnTableView* tableView() const { return m_tableView; }
    [[nodiscard]] const QString& folderPath() const { return m_folderPath; }
    void setFolderPath(const QString& path) { m_folderPath = path; }
    // The rows: the column's own items, or the pane's items for the current column (set by the pane).
    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }
    void setItems(QList<FileItem> items);
    [[nodiscard]] QList<int> selectedRows() const;

    // Selects exactly the rows inside the items (ignoring the rest) when they differ from the selection.
    void selectRows(const QList<int>& rows);
    // Stores the items, shows them, selects the row of selectPath (none when absent) and scrolls it in view.
    void showItems(QList<FileItem> items, const QString& selectPath = {});

private:
    Role m_role;
    QString m_folderPath;
    QList<FileItem> m_items;
    FileColumnTableView* m_tableView;
    FileColumnItemsModel* m_ownModel = nullptr;
};

} // namespace Pallesk
