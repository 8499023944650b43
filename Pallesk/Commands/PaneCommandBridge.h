#pragma once

#include "OpenWithApplications.h"
#include "PaneCommandHost.h"
#include "PaneContextMenu.h"
#include "PaneMenuCommands.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QClipboard;

namespace Pallesk {

class ArrivingItems;
class PaneChecksumCommands;
class PaneController;
class PaneDragAndDrop;
class PaneFileCommands;
class PaneOpenWithCommands;
class TransferQueue;

// Everything of the file commands that one pane carries, wired to its controller: the commands themselves,
// drag and drop, the context menu and the arriving items. The controller forwards the commands it does not
// perform itself; its pending rename starts the inline rename. The pane gives what only its views know.
// Created as a child of the controller, so the other side's pane finds its own. Main thread only.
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
        // Opens the batch-rename sheet; a seam of the batch-rename feature.
        std::function<void()> showBatchRename;
        // The window's disconnect of the pane's server (Eject on a server pane).
        std::function<void()> disconnect;
    };

    struct Services {
        TransferQueue* queue = nullptr;
        QClipboard* clipboard = nullptr;
        PaneContextMenu::Services contextMenu;
        PaneMenuCommands::Services menuCommands;
        // The desktop's applications for Open With; the environment's when absent.
        std::optional<OpenWithApplications> applications;
    };

    PaneCommandBridge(PaneController& controller, ViewAccess access, Services services);
    ~PaneCommandBridge() override;

    // The bridge of a pane controller; null when it has none.
    [[nodiscard]] static PaneCommandBridge* of(const PaneController* controller);

    [[nodiscard]] PaneFileCommands& fileCommands() { return *m_fileCommands; }
    [[nodiscard]] PaneDragAndDrop& dragAndDrop() { return *m_dragAndDrop; }
    [[nodiscard]] PaneContextMenu& contextMenu() { return *m_contextMenu; }
    [[nodiscard]] ArrivingItems& arrivingItems() { return *m_arrivingItems; }
    [[nodiscard]] PaneMenuCommands& menuCommands() { return *m_menuCommands; }
    [[nodiscard]] PaneOpenWithCommands& openWithCommands() { return *m_openWithCommands; }
    [[nodiscard]] PaneChecksumCommands& checksumCommands() { return *m_checksumCommands; }

    // Makes the view a drag source, a drop target and the owner of the pane's context menu.
    void installOn(QAbstractItemView* view);
    // Starts the inline rename of the first row with this path, when it is shown.
    void renamePendingItem(const QString& path);

    // PaneCommandHost
    FileSystemProviderPtr provider() const override;
    QString currentPath() const override;
    QList<FileItem> items() const override;
    QList<int> selectedRows() const override;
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
    void showBatchRename() override;
    void showStatusText(const QString& text) override;
    void updateStatusBar() override;
    void reloadFolder() override;
    void disconnectServer() override;

private:
    void wireController();
    [[nodiscard]] bool handlesCommand(const QString& id) const;
    void performCommand(const Command& command);

    PaneController& m_controller;
    ViewAccess m_access;
    std::unique_ptr<PaneFileCommands> m_fileCommands;
    std::unique_ptr<PaneMenuCommands> m_menuCommands;
    std::unique_ptr<PaneOpenWithCommands> m_openWithCommands;
    std::unique_ptr<PaneChecksumCommands> m_checksumCommands;
    std::unique_ptr<PaneDragAndDrop> m_dragAndDrop;
    std::unique_ptr<PaneContextMenu> m_contextMenu;
    std::unique_ptr<ArrivingItems> m_arrivingItems;
};

} // namespace Pallesk
