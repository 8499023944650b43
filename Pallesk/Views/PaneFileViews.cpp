/*
 * Connects one PaneController with the icon, column and list views and with the preview, and
 * answers the questions that the column view and the preview window ask about the pane. Content
 * for a cell goes from a row or item through cellContent, which draws on what is cached and asks
 * for the thumbnail; when that is ready, applyThumbnail redraws the rows with its path. Mode
 * changes run through applyViewMode, which remembers the mode on screen. The constructor places
 * callbacks in the controller and its model and the destructor removes them, so the controller
 * must outlive this object.
 */
#include "PaneFileViews.h"

#include "FileCellContents.h"
#include "FileCollectionView.h"
#include "FileColumn.h"
#include "FileColumnTableView.h"
#include "FileColumnsView.h"
#include "FileIconItem.h"
#include "FileListModel.h"
#include "ListColumn.h"
#include "NavigationIntent.h"
#include "PaneColumnView.h"
#include "PaneController.h"
#include "PaneGitStatus.h"
#include "PanePreview.h"
#include "PaneServerFiles.h"
#include "PreviewFileSource.h"
#include "PreviewWindow.h"
#include "PromisedFilesReceiver.h"
#include "ThumbnailService.h"
#include "TransferQueue.h"

#include "Error.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace Pallesk {

namespace {

bool holdsFocus(const QWidget* view)
{
    // True for the view itself or a widget inside it, such as its viewport; a null view or an
    // application without focus gives false.
    const QWidget* focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
}

} // namespace

PaneFileViews::PaneFileViews(PaneController& controller, QWidget* container, QObject* parent)
    : QObject(parent), m_controller(controller), m_container(container),
      m_iconView(new FileCollectionView(container))
{
    FileListModel& model = controller.model();
    m_iconView->setModel(&model);
    m_iconView->setModelColumn(ListColumns::index(ListColumn::name));
    // Must follow setModel, because Qt's setModel installs a fresh selection model and would
    // replace the shared one.
    m_iconView->setSelectionModel(&controller.selectionModel());
    m_iconView->setIconDelegate(new FileIconItem(
        [this](const QModelIndex& index) { return paneRowCellContent(index.row()); }, m_iconView));
    m_iconView->onBecomeFirstResponder = [this] { fileViewDidBecomeFirstResponder(); };
    m_iconView->keyHandler = [this](QKeyEvent* event) {
        FileCollectionView* view = m_iconView;
        // This is the pane's own keyHandler, looked up at each key press, so it can be set after
        // construction. While it is unset the key counts as not handled.
        return keyHandler && keyHandler(event, view, [view](bool next) { view->moveKeyFocus(next); });
    };
    m_iconView->onOpenSelection = [this] { m_controller.openSelectedItems(); };
    m_iconView->onContextMenu = [this](const QPoint& position) {
        if (onContextMenu)
            onContextMenu(m_iconView->clickedIndex(), m_iconView->viewport()->mapToGlobal(position));
    };

    // ColumnViewHost is a private base, so the conversion has to be made here; make_unique has no
    // access to it. The new object calls back into this host while it is being constructed, which
    // needs nothing but m_controller.
    m_columns = std::make_unique<PaneColumnView>(static_cast<ColumnViewHost&>(*this), container);
    m_columns->currentColumn()->tableView()->onContextMenu = [this](int row, const QPoint& position) {
        if (onContextMenu)
            onContextMenu(row, position);
    };
    // The column view's listings follow every rebuild of the rows.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_columns->updateColumnView(); });
    connect(&controller, &PaneController::scrollToRowRequested, this, [this](int row) {
        // The icon view is scrolled just in its own mode; the column view makes the same check for
        // itself.
        if (m_iconView && m_controller.viewMode() == FileViewMode::icons)
            m_iconView->scrollToRow(row);
        m_columns->scrollColumnRowToVisible(row);
    });
    connect(&controller, &PaneController::viewModeChanged, this, &PaneFileViews::applyViewMode);
    // Screen readers hear an item's name with the words of its Git and cloud badges, in every view.
    model.accessibleText = [this](const FileItem& item) { return accessibilityLabel(item); };
    // The service is shared, so paths from other panes arrive here too; applyThumbnail finds no
    // row for them and changes nothing.
    connect(&ThumbnailService::shared(), &ThumbnailService::thumbnailReady, this,
            [this](const QString& path, const QImage&) { applyThumbnail(path); });

    m_preview =
        std::make_unique<PanePreview>(static_cast<PreviewController*>(this), PreviewFileSource::shared());
    m_preview->provider = [this] { return m_controller.provider(); };
    m_preview->selectedItems = [this] { return m_controller.selectedItems(); };
    m_preview->updateStatusBar = [this] { m_controller.updateStatusBar(); };
    m_preview->showDownloadProgress = [this](const FileItem& item, qint64 received) {
        m_controller.showStatusText(PaneServerFiles::progressText(item, received));
    };
    PreviewWindow::setControllerForArea(container, static_cast<PreviewController*>(this));
    // These three callbacks and the model's accessibleText capture this object and are cleared
    // again in the destructor.
    controller.toggleQuickLook = [this] { m_preview->toggle(); };
    controller.dismissQuickLook = [this] { return dismissPreview(); };
    controller.closeQuickLook = [this] { m_preview->close(); };
    connect(&controller, &PaneController::selectionChanged, this, [this] { m_preview->refresh(); });
    // No mode is recorded as shown yet, so this first call is not skipped and sets which view is
    // visible. It comes last because in columns mode it already fills the columns.
    applyViewMode();
}

PaneFileViews::~PaneFileViews()
{
    // A pane that goes away takes the preview of its selection with it.
    if (m_preview->isShowingThisPane())
        m_preview->close();
    // The controller stays alive after this object, and a callback left in it would run on a
    // destroyed one.
    m_controller.toggleQuickLook = nullptr;
    m_controller.dismissQuickLook = nullptr;
    m_controller.closeQuickLook = nullptr;
    m_controller.model().accessibleText = nullptr;
    PreviewWindow::setControllerForArea(m_container, nullptr);
}

QRect PaneFileViews::iconFrameOnScreen(int n) const
{
    const QList<int> rows = m_controller.selectedRows();
    // n counts within the selected rows, not the model's: with rows 3 and 7 selected, n = 1 means
    // row 7.
    if (!m_iconView || n < 0 || n >= rows.size() || !m_iconView->window() || !m_iconView->isVisible())
        return {};
    const QRect item =
        m_iconView->visualRect(m_controller.model().index(rows.at(n), m_iconView->modelColumn()));
    if (item.isEmpty())
        return {};
    // The view may give an item more width than the cell needs, so the cell is centred in it. If
    // itemWidth were 100, an item 120 wide at left 10 would have its cell at left 20.
    const QRect cell(item.left() + (item.width() - FileIconItem::itemWidth) / 2, item.top(),
                     FileIconItem::itemWidth, FileIconItem::itemHeight);
    const QRect icon = FileIconItem::iconRect(cell);
    // An icon that is partly scrolled out still counts, and its full rectangle is returned, not
    // the visible part.
    if (!icon.intersects(m_iconView->viewport()->rect()))
        return {};
    return QRect(m_iconView->viewport()->mapToGlobal(icon.topLeft()), icon.size());
}

QRect PaneFileViews::listCellFrameOnScreen(int n, const QAbstractItemView* table, int column) const
{
    const QList<int> rows = m_controller.selectedRows();
    if (!table || n < 0 || n >= rows.size() || column < 0 || !table->window() || !table->isVisible())
        return {};
    QAbstractItemModel* model = table->model();
    // The table's model is checked on its own, because the selected rows come from the controller
    // and the table is the caller's choice.
    if (!model || rows.at(n) >= model->rowCount() || column >= model->columnCount())
        return {};
    const QRect cell = table->visualRect(model->index(rows.at(n), column));
    if (cell.isEmpty() || !cell.intersects(table->viewport()->rect()))
        return {};
    // The square starts 4 points in and is centred vertically: a cell at left 10, top 100 and
    // height 24 gives left 14 and top 100 + 12 - 8 = 104.
    const QRect square(cell.left() + 4, cell.top() + cell.height() / 2 - 8, 16, 16);
    return QRect(table->viewport()->mapToGlobal(square.topLeft()), square.size());
}

bool PaneFileViews::receivePromisedFiles(const QMimeData* data, const QString& targetFolder,
                                         QUndoStack* undoStack)
{
    // Checked before anything is set up, so a refused drop leaves no hooks or jobs behind.
    if (PromisedFilesReceiver::announcesUnreceivablePromises(data)) {
        m_controller.presentError(std::make_exception_ptr(GenericError(QStringLiteral(
            "The files that the other application offers can\u2019t be received in this session."))));
        return false;
    }
    PromisedFilesReceiver::Hooks hooks;
    // The hooks can be called after the drop has returned, when the pane may have closed; through
    // the weak pointer they then do nothing.
    QPointer<PaneController> controller(&m_controller);
    hooks.showStatus = [controller](const QString& text) {
        if (controller)
            controller->showStatusText(text);
    };
    hooks.restoreStatus = [controller] {
        if (controller)
            controller->updateStatusBar();
    };
    hooks.presentError = [controller](std::exception_ptr error) {
        if (controller)
            controller->presentError(error);
    };
    // The provider is read at the time of the drop, so a pane that moves to another provider
    // meanwhile does not redirect the copy.
    hooks.queueCopy =
        PromisedFilesReceiver::copyJobOn(TransferQueue::shared(), m_controller.provider(), undoStack);
    return PromisedFilesReceiver::receive(PromisedFilesReceiver::promisesOf(data), targetFolder,
                                          std::move(hooks), &m_controller);
}

bool PaneFileViews::dismissPreview()
{
    // Escape stops the preview downloads first (the status text offers that), then closes the window.
    if (m_preview->isDownloading()) {
        // One call does one step: with a download running and the window open, the first call
        // stops the download and the second closes the window. The answer is false when there was
        // nothing to dismiss.
        m_preview->cancelDownloads();
        m_controller.updateStatusBar();
        return true;
    }
    if (PreviewWindow* window = PreviewWindow::sharedIfExists(); window && window->isVisible()) {
        m_preview->close();
        return true;
    }
    return false;
}

int PaneFileViews::numberOfPreviewItems()
{
    return int(m_controller.selectedItems().size());
}

PreviewItem PaneFileViews::previewItemAt(int index)
{
    const QList<FileItem> selected = m_controller.selectedItems();
    // The selection may have shrunk since the items were counted, so an index past its end gives
    // an empty item.
    if (index < 0 || index >= selected.size())
        return {};
    return m_preview->previewItem(selected.at(index));
}

bool PaneFileViews::handlePreviewKey(QKeyEvent* event)
{
    QWidget* view = currentFileView();
    if (!view)
        return false;
    // The key goes to the file view as if it had been pressed there, so the pane's selection can
    // move while the preview window has the focus. It is reported as handled whether or not the
    // view made use of it.
    QApplication::sendEvent(view, event);
    return true;
}

void PaneFileViews::fileViewDidBecomeFirstResponder()
{
    // The pane becomes active first, so the preview is refreshed for a pane that is already the
    // active one.
    if (onBecameActive)
        onBecameActive();
    m_preview->refresh();
}

FileColumnsView* PaneFileViews::columnsView() const
{
    return m_columns->columnsView();
}

void PaneFileViews::setListView(QWidget* listView)
{
    m_listView = listView;
    // The list view is handed over after the constructor has applied the mode, and applyViewMode
    // skips a mode that is already shown, so its visibility has to be set here.
    if (m_listView)
        m_listView->setVisible(m_controller.viewMode() == FileViewMode::list);
}

QWidget* PaneFileViews::fileView(FileViewMode mode) const
{
    switch (mode) {
    case FileViewMode::icons:
        return m_iconView;
    case FileViewMode::list:
        return m_listView;
    case FileViewMode::columns:
        // The focus belongs to the table of the current column, not to the strip around it;
        // applyViewMode shows and hides the strip instead.
        return m_columns->currentColumn() ? m_columns->currentColumn()->tableView() : nullptr;
    }
    return nullptr;
}

QWidget* PaneFileViews::currentFileView() const
{
    return fileView(m_controller.viewMode());
}

void PaneFileViews::applyViewMode()
{
    const FileViewMode mode = m_controller.viewMode();
    if (m_shownMode == mode || !m_iconView || !columnsView())
        return;
    // Asked before m_shownMode is overwritten, since it concerns the view being left. On the first
    // call there is no such view and the focus stays where it is.
    const bool hadFocus = m_shownMode && holdsFocus(fileView(*m_shownMode));
    m_shownMode = mode;
    // The new view is shown and takes the focus before the old one hides, so the focus never wanders off to
    // another widget (which could take the selection with it).
    QWidget* shown = mode == FileViewMode::columns ? static_cast<QWidget*>(columnsView()) : fileView(mode);
    if (shown)
        shown->setVisible(true);
    // Updates are skipped while another mode is on, so the columns may be out of date and are
    // rebuilt now, before the focus moves into them.
    if (mode == FileViewMode::columns)
        m_columns->updateColumnView();
    if (hadFocus)
        if (QWidget* view = fileView(mode))
            view->setFocus(Qt::OtherFocusReason);
    if (m_listView && mode != FileViewMode::list)
        m_listView->setVisible(false);
    if (mode != FileViewMode::icons)
        m_iconView->setVisible(false);
    if (mode != FileViewMode::columns)
        columnsView()->setVisible(false);
}

void PaneFileViews::requestThumbnail(const FileItem& item)
{
    // An arriving item that the listing does not hold yet has no file to read.
    const FileListModel& model = m_controller.model();
    if (model.arrivingProgress(item.path) && !model.rowOfPath(item.path))
        return;
    const FileSystemProviderPtr& provider = m_controller.provider();
    QWidget* view = currentFileView();
    // The thumbnail is requested for the pixel density of the view on screen; without a view the
    // application's own value is used.
    ThumbnailService::shared().request(item, provider && provider->isLocal(),
                                       view ? view->devicePixelRatioF() : qApp->devicePixelRatio());
}

FileCellContent PaneFileViews::cellContent(const FileItem& item, int paneRow)
{
    const FileSystemProviderPtr& provider = m_controller.provider();
    FileCellContents::Facts facts;
    facts.typeIcon = m_controller.fileTypeResolver().icon(item, provider && provider->isLocal());
    // A negative paneRow marks an item of an ancestor or preview column, which is never drawn as
    // arriving.
    if (paneRow >= 0)
        facts.isArriving = m_controller.model().arrivingProgress(item.path).has_value();
    facts.gitState = m_controller.gitStatus().fileState(item);
    // The content is made from what is cached at this moment. A thumbnail that is still missing is
    // asked for next and shows up when applyThumbnail has the cell redrawn.
    FileCellContent content = FileCellContents::make(item, facts);
    requestThumbnail(item);
    // Only pane rows are reported to the controller; rows of other columns have no number it could
    // use.
    if (paneRow >= 0)
        m_controller.rowWillBeShown(paneRow);
    return content;
}

QString PaneFileViews::accessibilityLabel(const FileItem& item) const
{
    // Just the three fields that the label is made from are filled in, so reading out a row looks
    // up no icon and starts no thumbnail request.
    FileCellContent content;
    content.name = item.shownName();
    content.gitState = m_controller.gitStatus().fileState(item);
    content.cloudStatus = item.cloudStatus;
    return content.accessibilityLabel();
}

QIcon PaneFileViews::decoration(const FileItem& item)
{
    // The request goes out even when a cached thumbnail is found; without one, the type icon
    // stands in until it arrives.
    const QIcon thumbnail = FileCellContents::cachedThumbnail(item);
    requestThumbnail(item);
    if (!thumbnail.isNull())
        return thumbnail;
    const FileSystemProviderPtr& provider = m_controller.provider();
    return m_controller.fileTypeResolver().icon(item, provider && provider->isLocal());
}

void PaneFileViews::applyThumbnail(const QString& path)
{
    // The pane's own rows: redrawing the row redraws it in every view that shows it.
    FileListModel& model = m_controller.model();
    if (const auto row = model.rowOfPath(path))
        model.replaceRows({{*row, model.item(*row)}});
    // Ancestor and preview columns hold rows of their own.
    if (!columnsView())
        return;
    for (FileColumn* column : columnsView()->columns()) {
        // The current column shows the pane's model, whose row was already replaced above.
        if (column->role() == FileColumn::Role::current)
            continue;
        for (int row = 0; row < column->items().size(); ++row)
            if (column->items().at(row).path == path) {
                FileColumnTableView* table = column->tableView();
                // The repaint asks the delegate for the content again, which now finds the
                // thumbnail in the cache. The loop stops at the first match, as a path stands once
                // in a folder's listing.
                table->update(table->model()->index(row, 0));
                break;
            }
    }
}

bool PaneFileViews::isShowingColumns() const
{
    // This and the other answers to the column view read the controller on each call and store
    // nothing, so the columns work with the pane's present state.
    return m_controller.viewMode() == FileViewMode::columns;
}

QString PaneFileViews::currentFolderPath() const
{
    return m_controller.currentPath();
}

FileSystemProviderPtr PaneFileViews::columnProvider() const
{
    return m_controller.provider();
}

QList<FileItem> PaneFileViews::paneItems() const
{
    return m_controller.items();
}

QAbstractItemModel* PaneFileViews::paneItemModel() const
{
    return &m_controller.model();
}

QItemSelectionModel* PaneFileViews::paneSelectionModel() const
{
    return &m_controller.selectionModel();
}

bool PaneFileViews::showsHiddenFiles() const
{
    return m_controller.showsHiddenFiles();
}

FileSortOrder PaneFileViews::columnSortOrder() const
{
    return m_controller.sortOrder();
}

QHash<QString, qint64> PaneFileViews::columnMeasuredFolderSizes() const
{
    return m_controller.measuredFolderSizes();
}

bool PaneFileViews::hidesAncestorColumns() const
{
    // Neither search results nor the root of tagged items is one folder with parents to show, so
    // the strip begins with the current column.
    return m_controller.isShowingSearchResults() || m_controller.isTaggedItemsRoot();
}

QStringList PaneFileViews::columnPathComponents(const QString& path) const
{
    return m_controller.pathComponents(path);
}

const QHash<QString, QList<FileItem>>& PaneFileViews::columnListings() const
{
    // This is a reference to the controller's own listings, not a copy; do not hold an iterator
    // into it across keepColumnListing.
    return m_controller.columnListings();
}

void PaneFileViews::keepColumnListing(const QString& folder, const QList<FileItem>& listing)
{
    m_controller.keepColumnListing(folder, listing);
}

QList<FileItem> PaneFileViews::preparedListing(const QList<FileItem>& items, const QString& folder)
{
    // A column's listing gets the names the pane's own listings get.
    return m_controller.decoratedListing(items, folder);
}

FileCellContent PaneFileViews::paneRowCellContent(int row)
{
    // The pane's rows and the arriving rows after them.
    const FileListModel& model = m_controller.model();
    // The bound is the model's row count, which includes the arriving rows, not the shorter count
    // of items. A row out of range gives an empty cell.
    if (row < 0 || row >= model.rowCount())
        return FileCellContent();
    return cellContent(model.item(row), row);
}

FileCellContent PaneFileViews::columnCellContent(const FileItem& item, bool inCurrentColumn)
{
    int row = -1;
    // An item of the current column that the model does not hold stays at -1 and is drawn like one
    // of another column.
    if (inCurrentColumn)
        row = m_controller.model().rowOfPath(item.path).value_or(-1);
    return cellContent(item, row);
}

void PaneFileViews::visitColumnFolder(const QString& folder, const QSet<QString>& pathsToSelect)
{
    // Set before navigating, so the paths are in place when the reload looks for them.
    m_controller.setPathsToSelectAfterReload(pathsToSelect);
    m_controller.navigate(folder, NavigationIntent::visit());
    // The click left the focus in an ancestor or preview column, so it is moved to the current
    // one, where the arrow keys work. A pane that is not visible does not take the focus.
    if (QWidget* view = currentFileView(); view && view->window() && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

void PaneFileViews::openSelectedItems()
{
    m_controller.openSelectedItems();
}

void PaneFileViews::openEnclosingFolder()
{
    m_controller.browsing().openEnclosingFolder();
}

void PaneFileViews::fileViewBecameFirstResponder()
{
    fileViewDidBecomeFirstResponder();
}

bool PaneFileViews::handleFileViewKey(QKeyEvent* event)
{
    if (!m_columns->currentColumn())
        return false;
    // The table is passed along as the view that got the key, so the shared key handling moves the
    // focus within this column and not in the icon view.
    FileColumnTableView* view = m_columns->currentColumn()->tableView();
    return keyHandler && keyHandler(event, view, [view](bool next) { view->moveKeyFocus(next); });
}

void PaneFileViews::setPathsToSelectAfterReload(const QSet<QString>& paths)
{
    m_controller.setPathsToSelectAfterReload(paths);
}

} // namespace Pallesk
