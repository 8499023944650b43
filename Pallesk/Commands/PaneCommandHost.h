#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

class QMimeData;
class QObject;
class QWidget;

namespace Pallesk {

// What the pane's file commands read and change of their pane. The pane implements it (directly or through
// a small adapter); the commands keep no state of their own. Main thread only.
class PaneCommandHost {
public:
    virtual ~PaneCommandHost() = default;

    [[nodiscard]] virtual FileSystemProviderPtr provider() const = 0;
    // The shown folder.
    [[nodiscard]] virtual QString currentPath() const = 0;
    // The displayed rows, in display order, and the selected ones (ascending row numbers).
    [[nodiscard]] virtual QList<FileItem> items() const = 0;
    [[nodiscard]] virtual QList<int> selectedRows() const = 0;
    // The names of every listed item of the shown folder, those the filter hides included.
    [[nodiscard]] virtual QSet<QString> loadedItemNames() const;
    [[nodiscard]] virtual bool isReadOnly() const = 0;
    // A folder search shows its results instead of the folder.
    [[nodiscard]] virtual bool hasFileSearch() const = 0;
    // The pane shows the root of the tagged-items list.
    [[nodiscard]] virtual bool isTaggedItemsRoot() const = 0;
    // The other side's selected pane; null in single-pane mode.
    [[nodiscard]] virtual PaneCommandHost* otherPane() const = 0;
    // The window showing the pane; null while the pane's view is in no window.
    [[nodiscard]] virtual QWidget* window() const = 0;
    // The file view that holds the pane's selection (the sender of Get Info).
    [[nodiscard]] virtual QWidget* fileView() const = 0;

    // Consumed by the next applied listing.
    virtual void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths) = 0;
    virtual void setPathToRenameAfterReload(std::optional<QString> path) = 0;
    // A sheet on the window; without one, the description in the status line.
    virtual void presentError(const std::exception_ptr& error) = 0;
    // Starts editing the name of the row in the current view.
    virtual void beginInlineRename(int row) = 0;
    // Selects exactly these rows of the master selection (every view mirrors it).
    virtual void selectRows(const QList<int>& rows) = 0;
    // A status text of the pane's own work ("Saved 3 templates"); the next status update replaces it.
    virtual void showStatusText(const QString& text) { (void)text; }
    // The status text of work that runs until it ends ("Compressing “a”…"): kept through reloads and
    // selection changes until it is set again or to none.
    virtual void setRunningTaskMessage(std::optional<QString> message) { (void)message; }
    // Shows a folder of this computer, switching the pane to this computer's provider when it shows another.
    virtual void openLocalFolder(const QString& path) { (void)path; }

    // Services that features install through the bridge; each does nothing where none is installed.
    // Opens the batch-rename sheet for the selection.
    virtual void showBatchRename() {}
    // Whether a drop offers files that another application promises to write.
    [[nodiscard]] virtual bool offersPromisedFiles(const QMimeData* data) const
    {
        (void)data;
        return false;
    }
    // Takes a drop of files that another application promises to write; false when it cannot.
    virtual bool receivePromisedFiles(const QMimeData* data, const QString& folderPath)
    {
        (void)data;
        (void)folderPath;
        return false;
    }

    // The normal status line again, after a text of showStatusText.
    virtual void updateStatusBar() {}
    // Lists the shown folder again, keeping the filter.
    virtual void reloadFolder() {}
    // Hands the pane's server to the window to disconnect; nothing where the window offers none.
    virtual void disconnectServer() {}

    // Shared derivations. A pane that keeps its selected items between changes of its selection answers
    // the first two from there (every rule of every command reads them).
    [[nodiscard]] virtual QList<FileItem> selectedItems() const;
    [[nodiscard]] virtual bool hasSelection() const { return !selectedRows().isEmpty(); }
    [[nodiscard]] QStringList selectedItemPaths() const;

    // The terms of the command sets' rules.
    // The provider lists objects it manages (containers, buckets' keys...) rather than plain files.
    [[nodiscard]] bool isManaged() const;
    // The shown folder may hold files (an object store's bucket list may not).
    [[nodiscard]] bool filesAllowed() const;
    // The rows are search results or the tagged items rather than the shown folder.
    [[nodiscard]] bool isShowingSearchResults() const { return isTaggedItemsRoot() || hasFileSearch(); }
    // The other pane exists and can take a copy or a move: it shows a writable folder of plain files.
    [[nodiscard]] bool otherPaneReceivesTransfers() const;
};

} // namespace Pallesk
