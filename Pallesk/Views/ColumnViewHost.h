#pragma once

#include "FileCellContent.h"
#include "FileItem.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QItemSelectionModel;
class QKeyEvent;

namespace Pallesk {

// What the column view reads of its pane and asks it to do. The pane's rows and selection are the current
// column's; the other columns read the pane's cached listings and show them hidden-filtered and sorted like
// the pane. Main thread only.
class ColumnViewHost {
public:
    virtual ~ColumnViewHost() = default;

    [[nodiscard]] virtual bool isShowingColumns() const = 0;
    [[nodiscard]] virtual QString currentFolderPath() const = 0;
    [[nodiscard]] virtual FileSystemProviderPtr columnProvider() const = 0;
    [[nodiscard]] virtual QList<FileItem> paneItems() const = 0;
    [[nodiscard]] virtual QAbstractItemModel* paneItemModel() const = 0;
    [[nodiscard]] virtual QItemSelectionModel* paneSelectionModel() const = 0;
    [[nodiscard]] virtual bool showsHiddenFiles() const = 0;
    [[nodiscard]] virtual FileSortOrder columnSortOrder() const = 0;
    [[nodiscard]] virtual QHash<QString, qint64> columnMeasuredFolderSizes() const = 0;
    // In search results and at the root of the tagged items no folders are shown above the current one.
    [[nodiscard]] virtual bool hidesAncestorColumns() const = 0;
    // The folders from the provider's root down to the path.
    [[nodiscard]] virtual QStringList columnPathComponents(const QString& path) const = 0;
    // The pane's listings by folder, unfiltered and unsorted.
    [[nodiscard]] virtual const QHash<QString, QList<FileItem>>& columnListings() const = 0;
    // Adds a listing the column view loaded; the pane decides how long it keeps it.
    virtual void keepColumnListing(const QString& folder, const QList<FileItem>& listing) = 0;
    // Listing post-processing of the pane (track titles of audio CDs).
    [[nodiscard]] virtual QList<FileItem> preparedListing(const QList<FileItem>& items,
                                                          const QString& folder) = 0;
    // How an item is drawn in a column; inCurrentColumn items also ask for their content type.
    [[nodiscard]] virtual FileCellContent columnCellContent(const FileItem& item, bool inCurrentColumn) = 0;
    // How a row of the pane's model is drawn in the current column: by default its item of paneItems(); a
    // pane whose model has rows after its items (arriving ones) draws those too.
    [[nodiscard]] virtual FileCellContent paneRowCellContent(int row)
    {
        const QList<FileItem> items = paneItems();
        return row >= 0 && row < items.size() ? columnCellContent(items.at(row), true) : FileCellContent();
    }

    // Goes to the folder (a visit) and selects the paths once it is listed, then focuses the view of the
    // pane's mode.
    virtual void visitColumnFolder(const QString& folder, const QSet<QString>& pathsToSelect) = 0;
    // Enters a selected folder, or opens the selected files.
    virtual void openSelectedItems() = 0;
    // Goes to the enclosing folder, selecting the folder just left.
    virtual void openEnclosingFolder() = 0;
    // A file view of the pane took the focus.
    virtual void fileViewBecameFirstResponder() = 0;
    // The pane's shared key handling; answers whether it consumed the key.
    virtual bool handleFileViewKey(QKeyEvent* event) = 0;
    // The paths the next applied listing selects.
    virtual void setPathsToSelectAfterReload(const QSet<QString>& paths) = 0;
};

} // namespace Pallesk
