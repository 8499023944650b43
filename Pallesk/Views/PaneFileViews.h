#pragma once

#include "ColumnViewHost.h"
#include "FileCollectionView.h"
#include "FileViewMode.h"
#include "PreviewController.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class QAbstractItemView;
class QMimeData;
class QUndoStack;
class QWidget;

namespace Pallesk {

class FileCollectionView;
class FileColumnsView;
class PaneColumnView;
class PanePreview;
class PaneController;

// The icon and column views of a pane, fed from its controller: both show the controller's one row model
// through its one selection model (the list view's), so a selection made in any view is the pane's and a
// switch of view mode keeps it. Shows the file view of the controller's mode, moves the keyboard focus along
// when the old view had it, and puts thumbnails into the cells as they arrive. Main thread only.
class PaneFileViews : public QObject, private ColumnViewHost, private PreviewController {
    Q_OBJECT
public:
    // The views are made inside container; the pane lays them out over each other.
    PaneFileViews(PaneController& controller, QWidget* container, QObject* parent = nullptr);
    ~PaneFileViews() override;

    [[nodiscard]] FileCollectionView* iconView() const { return m_iconView.data(); }
    [[nodiscard]] FileColumnsView* columnsView() const;
    [[nodiscard]] PaneColumnView& columnView() const { return *m_columns; }

    // The pane's list view (the list mode's file view), shown and hidden with the mode.
    void setListView(QWidget* listView);
    // A context-menu request in the icon view or the current column: the row under the pointer (-1 for
    // empty space, which means the shown folder) and where the menu opens.
    std::function<void(int clickedRow, const QPoint& globalPosition)> onContextMenu;
    // A drop of files that another application promises: received into a private drop folder, then copied
    // into the target folder by one job of the transfer queue. Answers whether the drop was taken; a drop
    // that announces promises this session cannot receive is refused with an error.
    bool receivePromisedFiles(const QMimeData* data, const QString& targetFolder, QUndoStack* undoStack);

    // The pane's side of the preview window (Space, Escape and the Quick Look command).
    [[nodiscard]] PanePreview& preview() const { return *m_preview; }
    // A file view of the pane took the focus (the list view calls it too): the pane becomes active and an
    // open preview window follows it.
    void fileViewDidBecomeFirstResponder();

    // Screen rectangles over the n-th selected item (in row order), to anchor what opens from it (the
    // preview, a sharing menu): its icon in the grid, or a 16-point square over the small icon of its row in
    // a table or column at the given column. Empty when n is out of range, the pane has no window, or the
    // item is not in view.
    [[nodiscard]] QRect iconFrameOnScreen(int n) const;
    [[nodiscard]] QRect listCellFrameOnScreen(int n, const QAbstractItemView* table, int column) const;

    // The view that holds the pane's keyboard focus in a mode (the current column's list in columns).
    [[nodiscard]] QWidget* fileView(FileViewMode mode) const;
    [[nodiscard]] QWidget* currentFileView() const;

    // The pane's shared key table of the file views (the view that got the key, and how it moves the focus
    // along), and what a file view taking the focus does.
    std::function<bool(QKeyEvent* event, QWidget* view, const std::function<void(bool next)>& moveFocus)>
        keyHandler;
    std::function<void()> onBecameActive;

    // Shows the file view of the controller's mode and hides the others; a view that had the focus hands it
    // to the new one. Nothing happens when the mode is already shown.
    void applyViewMode();

    // What a cell shows for an item: the cached thumbnail, else the type icon (asking for the file's own icon
    // for local items); half opacity for hidden and arriving items (a pane row, the arriving rows after the
    // items included). Asks for the thumbnail and, for the pane's items, for a missing content type.
    [[nodiscard]] FileCellContent cellContent(const FileItem& item, int paneRow);
    // What screen readers hear for an item: its name, its Git state's label and its cloud state's text.
    [[nodiscard]] QString accessibilityLabel(const FileItem& item) const;
    // The list view's name-cell icon (the same thumbnail or type icon).
    [[nodiscard]] QIcon decoration(const FileItem& item);

private:
    void applyThumbnail(const QString& path);
    bool dismissPreview();

    // PreviewController
    int numberOfPreviewItems() override;
    PreviewItem previewItemAt(int index) override;
    bool handlePreviewKey(QKeyEvent* event) override;
    void requestThumbnail(const FileItem& item);

    // ColumnViewHost
    bool isShowingColumns() const override;
    QString currentFolderPath() const override;
    FileSystemProviderPtr columnProvider() const override;
    QList<FileItem> paneItems() const override;
    QAbstractItemModel* paneItemModel() const override;
    QItemSelectionModel* paneSelectionModel() const override;
    bool showsHiddenFiles() const override;
    FileSortOrder columnSortOrder() const override;
    QHash<QString, qint64> columnMeasuredFolderSizes() const override;
    bool hidesAncestorColumns() const override;
    QStringList columnPathComponents(const QString& path) const override;
    const QHash<QString, QList<FileItem>>& columnListings() const override;
    void keepColumnListing(const QString& folder, const QList<FileItem>& listing) override;
    QList<FileItem> preparedListing(const QList<FileItem>& items, const QString& folder) override;
    FileCellContent columnCellContent(const FileItem& item, bool inCurrentColumn) override;
    FileCellContent paneRowCellContent(int row) override;
    void visitColumnFolder(const QString& folder, const QSet<QString>& pathsToSelect) override;
    void openSelectedItems() override;
    void openEnclosingFolder() override;
    void fileViewBecameFirstResponder() override;
    bool handleFileViewKey(QKeyEvent* event) override;
    void setPathsToSelectAfterReload(const QSet<QString>& paths) override;

    PaneController& m_controller;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_listView;
    QPointer<FileCollectionView> m_iconView;
    std::unique_ptr<PaneColumnView> m_columns;
    std::unique_ptr<PanePreview> m_preview;
    std::optional<FileViewMode> m_shownMode;
};

} // namespace Pallesk
