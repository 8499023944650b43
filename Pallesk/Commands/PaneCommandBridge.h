#pragma once

#include "Command.h"
#include "OpenWithApplications.h"
#include "PaneCommandHost.h"
#include "PaneCommandSet.h"
#include "PaneContextMenu.h"
#include "PaneMenuCommands.h"
#include "PaneServerFiles.h"
#include "TransferJob.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QClipboard;

namespace Pallesk {

class ArrivingItems;
class PaneBrowsingCommands;
class PaneChecksumCommands;
class PaneController;
class PaneFeatureMenuCommands;
class PaneDragAndDrop;
class PaneFileCommands;
class PaneFileViews;
class PaneLinkCommands;
class PaneOpenWithCommands;
class PaneTagCommands;
class PaneTemplateCommands;
class TransferQueue;

// Everything of the commands that one pane carries, wired to its controller: the command sets, drag and
// drop, the context menu and the arriving items. The pane's view answers the command chain through the
// bridge, which hands each command to the first of its command sets that handles it: its own sets (the
// controller's browsing commands first), then the sets registered for every pane or for the scheme or kind
// of the pane's provider (PaneCommandSets). That set alone performs it, enables it and sets its item's title
// and check mark; an id no set handles is not the pane's. Its pending rename starts the inline rename. The
// pane gives what only its views know. Created as a child of the controller, so the other side's pane finds
// its own. Main thread only.
class PaneCommandBridge : public QObject, public PaneCommandHost {
    Q_OBJECT
public:
    // What only the pane's views know; every member is optional.
    struct ViewAccess {
        // The window showing the pane (null while in none).
        std::function<QWidget*()> window;
        // The file view of the current view mode.
        std::function<QAbstractItemView*()> currentFileView;
        // The cell holding the row's name in the current file view.
        std::function<QModelIndex(int row)> nameIndex;
        // Where the name field of an inline rename goes in the current file view's viewport; the name
        // cell's rectangle when unset or empty.
        std::function<QRect(int row)> nameRect;
        // Whether a drop offers files that another application promises, and taking such a drop into the
        // folder.
        std::function<bool(const QMimeData* data)> offersPromisedFiles;
        std::function<bool(const QMimeData* data, const QString& folderPath)> receivePromisedFiles;
        // Opens the batch-rename sheet; unset (Batch Rename does nothing) while no sheet is installed.
        std::function<void()> showBatchRename;
        // The window's disconnect of the pane's server (Eject on a server pane).
        std::function<void()> disconnect;
        // The status line's Git branch capsule, where the repository's details pop up.
        std::function<QWidget*()> gitBranchButton;
    };

    struct Services {
        TransferQueue* queue = nullptr;
        QClipboard* clipboard = nullptr;
        // Where the arriving items are read from: the queue's jobs when unset.
        std::function<QList<TransferJobPtr>()> arrivingJobs;
        PaneMenuCommands::Services menuCommands;
        // The desktop's applications for Open With; the environment's when absent.
        std::optional<OpenWithApplications> applications;
        // The cache, editor and opener that server files of the pane go through; the shared ones when unset.
        PaneServerFiles::Services serverFiles;
    };

    PaneCommandBridge(PaneController& controller, ViewAccess access, Services services);
    ~PaneCommandBridge() override;

    // The bridge of a pane controller; null when it has none.
    [[nodiscard]] static PaneCommandBridge* of(const PaneController* controller);

    [[nodiscard]] PaneController& controller() const { return m_controller; }
    // The Git branch capsule of the pane's status line; null without a view.
    [[nodiscard]] QWidget* gitBranchButton() const
    {
        return m_access.gitBranchButton ? m_access.gitBranchButton() : nullptr;
    }
    [[nodiscard]] PaneFileCommands& fileCommands() { return *m_fileCommands; }
    [[nodiscard]] PaneLinkCommands& linkCommands() { return *m_linkCommands; }
    [[nodiscard]] PaneTagCommands& tagCommands() { return *m_tagCommands; }
    [[nodiscard]] PaneTemplateCommands& templateCommands() { return *m_templateCommands; }
    [[nodiscard]] PaneDragAndDrop& dragAndDrop() { return *m_dragAndDrop; }
    [[nodiscard]] PaneContextMenu& contextMenu() { return *m_contextMenu; }
    [[nodiscard]] ArrivingItems& arrivingItems() { return *m_arrivingItems; }
    [[nodiscard]] PaneMenuCommands& menuCommands() { return *m_menuCommands; }
    [[nodiscard]] PaneOpenWithCommands& openWithCommands() { return *m_openWithCommands; }
    [[nodiscard]] PaneChecksumCommands& checksumCommands() { return *m_checksumCommands; }
    [[nodiscard]] PaneServerFiles& serverFiles() { return *m_serverFiles; }
    // The transfer queue the pane's jobs go to (the shared one unless the pane was given another).
    [[nodiscard]] TransferQueue& transferQueue() const;

    // The pane's part of the command chain.
    [[nodiscard]] bool respondsToCommand(const QString& id) const;
    void performCommand(const Command& command);
    // Sets the item's title, check mark and picture, then answers whether its command can run.
    bool validateCommand(CommandItem& item) const;
    [[nodiscard]] bool validateAction(const QString& id) const;

    // Makes the view a drag source, a drop target and the owner of the pane's context menu.
    void installOn(QAbstractItemView* view);
    // The same for the pane's icon view and the current column of its column strip (the same list whatever
    // columns the strip shows around it); their context menus come through the views' own hook.
    void installOn(PaneFileViews& views);
    // Starts the inline rename of the first row with this path, when it is shown.
    void renamePendingItem(const QString& path);

    // PaneCommandHost
    FileSystemProviderPtr provider() const override;
    QString currentPath() const override;
    QList<FileItem> items() const override;
    QList<int> selectedRows() const override;
    QList<FileItem> selectedItems() const override;
    bool hasSelection() const override;
    bool isReadOnly() const override;
    bool hasFileSearch() const override;
    bool isTaggedItemsRoot() const override;
    PaneCommandHost* otherPane() const override;
    QWidget* window() const override;
    QWidget* fileView() const override;
    void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths) override;
    void setPathToRenameAfterReload(std::optional<QString> path) override;
    void presentError(const std::exception_ptr& error) override;
    void beginInlineRename(int row) override;
    void selectRows(const QList<int>& rows) override;
    void showStatusText(const QString& text) override;
    void setRunningTaskMessage(std::optional<QString> message) override;
    void updateStatusBar() override;
    void reloadFolder() override;
    void disconnectServer() override;
    void openLocalFolder(const QString& path) override;
    [[nodiscard]] QSet<QString> loadedItemNames() const override;
    // The view's own sheet where it gives one, else the batchRename command of the pane's sets.
    void showBatchRename() override;
    bool offersPromisedFiles(const QMimeData* data) const override;
    bool receivePromisedFiles(const QMimeData* data, const QString& folderPath) override;

private:
    struct ScopedSet {
        // Both empty: the set serves every pane.
        QString scheme;
        QString kind;
        PaneCommandSet* set = nullptr;
        // The registered sets are the bridge's own; the built-in ones are members.
        std::unique_ptr<PaneCommandSet> owned;
    };

    void wireController();
    void makeCommandSets();
    [[nodiscard]] bool serves(const ScopedSet& scoped) const;
    // The first set serving this pane that handles the command; null when none does.
    [[nodiscard]] PaneCommandSet* commandSet(const QString& id) const;
    [[nodiscard]] QList<ContextMenuEntry> registeredMenuEntries() const;
    [[nodiscard]] std::optional<QList<ContextMenuEntry>> replacingMenuEntries() const;
    void wireArrivingItems();

    PaneController& m_controller;
    ViewAccess m_access;
    TransferQueue* m_queue = nullptr;
    std::unique_ptr<PaneBrowsingCommands> m_browsingCommands;
    std::unique_ptr<PaneFileCommands> m_fileCommands;
    std::unique_ptr<PaneLinkCommands> m_linkCommands;
    std::unique_ptr<PaneTagCommands> m_tagCommands;
    std::unique_ptr<PaneTemplateCommands> m_templateCommands;
    std::unique_ptr<PaneMenuCommands> m_menuCommands;
    std::unique_ptr<PaneOpenWithCommands> m_openWithCommands;
    std::unique_ptr<PaneChecksumCommands> m_checksumCommands;
    std::unique_ptr<PaneFeatureMenuCommands> m_featureMenuCommands;
    PaneServerFiles* m_serverFiles = nullptr;
    std::unique_ptr<PaneDragAndDrop> m_dragAndDrop;
    std::unique_ptr<PaneContextMenu> m_contextMenu;
    std::unique_ptr<ArrivingItems> m_arrivingItems;
    std::vector<ScopedSet> m_commandSets;
};

} // namespace Pallesk
