/*
 * Builds the strip of columns from what the host reports: ancestors first, then the current
 * column, then at most one preview. A rebuild makes the ancestors anew, while a selection change
 * reuses those already shown; both hand the finished list to the view in one call. Ancestor and
 * preview columns are wired, then filled, either at once from the host's cached listings or later
 * by a job whose result also goes into that cache. The current column is made once and stands on
 * the pane's own models, so its selection changes come back here as a signal.
 */
#include "PaneColumnView.h"

#include "ColumnViewHost.h"
#include "ColumnsContainerView.h"
#include "FileColumnCellView.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "Jobs.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace Pallesk {

PaneColumnView::PaneColumnView(ColumnViewHost& host, QWidget* parentForView)
    : m_host(host), m_view(new FileColumnsView(parentForView))
{
    m_current = new FileColumn(host.currentFolderPath(), host.paneItemModel(), host.paneSelectionModel(),
                               m_view->columnsContainer());
    wireColumn(m_current);
    // With this object as context, the connection ends when it is destroyed, even if the selection
    // model lives on.
    if (QItemSelectionModel* selection = m_current->tableView()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { syncColumnSelection(); });
}

PaneColumnView::~PaneColumnView()
{
    // A strip made without a parent widget belongs to this object.
    if (m_view && !m_view->parent())
        m_view->deleteLater();
}

void PaneColumnView::wireColumn(FileColumn* column)
{
    FileColumnTableView* table = column->tableView();
    // The callbacks stay with the table and its delegate, so they hold the column weakly and give
    // an empty cell or do nothing once it is gone.
    QPointer<FileColumn> guarded(column);
    const bool isCurrent = column->role() == FileColumn::Role::current;
    table->setItemDelegate(new FileColumnCellView(
        [this, guarded, isCurrent](const QModelIndex& index) {
            if (!guarded)
                return FileCellContent();
            // In the current column a row number is a pane row, which the host can look up itself,
            // arriving rows included. Other columns look into their own items.
            if (isCurrent)
                return m_host.paneRowCellContent(index.row());
            const QList<FileItem> rows = guarded->items();
            if (index.row() < 0 || index.row() >= rows.size())
                return FileCellContent();
            // Passing false keeps a row of another column from being treated as a pane row, even
            // if the pane lists the same path.
            return m_host.columnCellContent(rows.at(index.row()), false);
        },
        column));
    // A click in an ancestor or preview column navigates to that column's folder; in the current
    // column it does no more than select.
    table->onRowClicked = [this, guarded](int row) {
        if (guarded && guarded->role() != FileColumn::Role::current)
            openColumnFolder(guarded, row);
    };
    if (!isCurrent)
        return;
    // What opens is the pane's selection, not the row passed in; the row just rules out a
    // double-click on empty space (-1).
    table->onRowDoubleClicked = [this](int row) {
        if (row >= 0)
            m_host.openSelectedItems();
    };
    table->onBecomeFirstResponder = [this] { m_host.fileViewBecameFirstResponder(); };
    table->onMoveIntoSelection = [this] { moveIntoColumnSelection(); };
    table->onMoveOut = [this] { moveOutOfColumn(); };
    table->keyHandler = [this](QKeyEvent* event) { return m_host.handleFileViewKey(event); };
}

FileColumn* PaneColumnView::makeColumn(FileColumn::Role role, const QString& folder)
{
    auto* column = new FileColumn(role, folder, m_view->columnsContainer());
    // The column is returned wired but empty; the caller fills it with loadColumn.
    wireColumn(column);
    return column;
}

void PaneColumnView::updateColumnView()
{
    if (!m_current || !m_view || !m_host.isShowingColumns())
        return;
    m_current->setFolderPath(m_host.currentFolderPath());
    m_current->setItems(m_host.paneItems());
    QList<FileColumn*> columns = ancestorColumns();
    columns << m_current;
    // This must run before showColumns: it looks at the columns still on screen to find a preview
    // it can keep.
    columns << previewColumns();
    showColumns(columns);
}

void PaneColumnView::syncColumnSelection()
{
    if (!m_current || !m_view || !m_host.isShowingColumns())
        return;
    m_current->setItems(m_host.paneItems());
    QList<FileColumn*> columns;
    // The shown folder has not changed, so its ancestors still hold. The current and preview
    // columns are left out here and appended again below, which keeps the order.
    for (FileColumn* column : m_view->columns())
        if (column->role() == FileColumn::Role::ancestor)
            columns << column;
    columns << m_current;
    columns << previewColumns();
    showColumns(columns);
}

void PaneColumnView::showColumns(QList<FileColumn*> columns)
{
    m_view->setColumns(columns);
    m_view->scrollToLastColumn();
}

void PaneColumnView::scrollColumnRowToVisible(int row)
{
    // The limit is the item count, not the model's row count, so a request for an arriving row
    // after the items is ignored.
    if (!m_current || !m_host.isShowingColumns() || row < 0 || row >= m_host.paneItems().size())
        return;
    FileColumnTableView* table = m_current->tableView();
    table->scrollTo(table->model()->index(row, table->modelColumn()));
}

QList<FileColumn*> PaneColumnView::ancestorColumns()
{
    QList<FileColumn*> columns;
    if (m_host.hidesAncestorColumns())
        return columns;
    const QStringList levels = m_host.columnPathComponents(m_host.currentFolderPath());
    // The last level is the shown folder itself and gets no ancestor column. For /, /home and
    // /home/a this makes a column of / with /home selected and one of /home with /home/a selected;
    // a single level makes none.
    for (qsizetype i = 0; i + 1 < levels.size(); ++i) {
        FileColumn* column = makeColumn(FileColumn::Role::ancestor, levels.at(i));
        loadColumn(column, levels.at(i + 1));
        columns << column;
    }
    return columns;
}

QList<FileColumn*> PaneColumnView::previewColumns()
{
    const QList<int> rows = m_current->selectedRows();
    const QList<FileItem> items = m_host.paneItems();
    // Several selected rows, none, an arriving row past the items, or a plain file all mean no
    // preview column.
    if (rows.size() != 1 || rows.first() >= items.size() || !items.at(rows.first()).isFolder())
        return {};
    const QString folder = items.at(rows.first()).path;
    const QList<FileColumn*> shown = m_view->columns();
    // Keeping the same column when its folder is still the selected one saves a new load and
    // leaves its rows in place.
    if (!shown.isEmpty() && shown.last()->role() == FileColumn::Role::preview &&
        shown.last()->folderPath() == folder)
        return {shown.last()};
    FileColumn* column = makeColumn(FileColumn::Role::preview, folder);
    loadColumn(column, {});
    return {column};
}

QList<FileItem> PaneColumnView::visibleColumnItems(const QList<FileItem>& listing) const
{
    // The listing passed in still holds the hidden items, so the cached listings need no reload
    // when the pane starts or stops showing them.
    QList<FileItem> visible;
    const bool showsHidden = m_host.showsHiddenFiles();
    for (const FileItem& item : listing)
        if (showsHidden || !item.isHidden)
            visible << item;
    return m_host.columnSortOrder().sort(visible, m_host.columnMeasuredFolderSizes());
}

void PaneColumnView::loadColumn(FileColumn* column, const QString& selectPath)
{
    const QString folder = column->folderPath();
    const auto& listings = m_host.columnListings();
    // A cached listing fills the column before this returns, and columnLoaded is not emitted.
    if (const auto cached = listings.constFind(folder); cached != listings.constEnd()) {
        column->showItems(visibleColumnItems(*cached), selectPath);
        return;
    }
    column->showItems({}, {});
    const FileSystemProviderPtr provider = m_host.columnProvider();
    if (!provider)
        return;
    const QString providerId = provider->id();
    // A rebuild can replace the column while the job runs, so the result must not rely on it being
    // there.
    QPointer<FileColumn> guarded(column);
    Jobs::run(
        this, [provider, folder] { return provider->contentsOfFolder(folder); },
        [this, guarded, providerId, folder, selectPath](JobResult<QList<FileItem>>& result) {
            // A folder that cannot be listed leaves its column empty; a listing of a provider the pane has
            // left is not cached.
            const FileSystemProviderPtr now = m_host.columnProvider();
            if (!result.hasValue() || !now || now->id() != providerId)
                return;
            const QList<FileItem> listing = m_host.preparedListing(result.get(), folder);
            m_host.keepColumnListing(folder, listing);
            // The listing was stored before this check, so even a column that has gone leaves its
            // folder cached for the next one.
            if (!guarded)
                return;
            // Filter and sort order are read now, not when the load began, so a change made
            // meanwhile is honoured.
            guarded->showItems(visibleColumnItems(listing), selectPath);
            Q_EMIT columnLoaded(guarded);
        });
}

void PaneColumnView::moveIntoColumnSelection()
{
    if (!m_current)
        return;
    const QList<int> rows = m_current->selectedRows();
    const QList<FileItem> items = m_host.paneItems();
    if (rows.size() != 1 || rows.first() >= items.size() || !items.at(rows.first()).isFolder())
        return;
    // Stays empty when the folder's listing is not cached or shows no rows; the folder then opens
    // without a row chosen here.
    QSet<QString> paths;
    const auto& listings = m_host.columnListings();
    if (const auto cached = listings.constFind(items.at(rows.first()).path); cached != listings.constEnd()) {
        const QList<FileItem> visible = visibleColumnItems(*cached);
        if (!visible.isEmpty())
            paths.insert(visible.first().path);
    }
    // Must come before the folder opens, since the reload that follows is what uses these paths.
    m_host.setPathsToSelectAfterReload(paths);
    m_host.openSelectedItems();
}

void PaneColumnView::moveOutOfColumn()
{
    m_host.openEnclosingFolder();
}

void PaneColumnView::openColumnFolder(FileColumn* column, int row)
{
    // The clicked item becomes the selection in the column's folder: clicking /home/a in the
    // column of /home visits /home with /home/a selected. A click on empty space (-1) visits the
    // folder with nothing to select.
    QSet<QString> paths;
    if (row >= 0 && row < column->items().size())
        paths.insert(column->items().at(row).path);
    m_host.visitColumnFolder(column->folderPath(), paths);
}

} // namespace Pallesk
