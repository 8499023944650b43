#pragma once

#include "FileItem.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "FileViewMode.h"
#include "FilterFieldCommand.h"
#include "NavigationHistory.h"
#include "NavigationIntent.h"
#include "OpenWithMenuSource.h"
#include "Responder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QLabel;
class QMenu;
class QWidget;

namespace Pallesk {

class ActivePaneIndicatorView;
class FileTableView;
class PaneController;
class PaneProgressView;
class PaneTerminalSplitView;
class PaneFileViews;
class PaneQuickOpen;
class PaneQuickSelect;
class PaneView;
class PaletteView;

// The pane of one tab: one folder of one provider, shown as a list, as icons or in columns, with its
// history, path control and status bar. Main thread only.
//
// The pane's logic (navigation, listing, rows, selection, sorting, filtering, status texts, command
// validation) lives in PaneController, which runs without widgets; this class owns the controller and the
// views, and is what the window, the dual pane and the tab sets talk to. It is the pane's link in the command
// chain: menus, toolbar items and the file views send their commands to it through the CommandRouter.
class PaneViewController : public QObject, public Responder, public OpenWithMenuSource {
    Q_OBJECT
public:
    using NavigationIntent = Pallesk::NavigationIntent;
    using ErrorAction = std::function<void(const std::exception_ptr& error)>;

    // A new pane at the normalised path; nothing is listed until its view is first asked for. Hidden files
    // follow the "ShowsHiddenFiles" setting (off when absent).
    PaneViewController(FileSystemProviderPtr provider, const QString& path, FileViewMode viewMode,
                       QObject* parent = nullptr);
    ~PaneViewController() override;

    // Callbacks, set once by the owner; each is optional and called on the main thread.
    // A file view of the pane (or its terminal) took the keyboard focus.
    std::function<void()> onBecameActive;
    // The selection changed (also at the end of every rebuild of the rows).
    std::function<void()> onSelectionChange;
    // A listing was applied, unless a reload or live refresh kept the same folder.
    std::function<void()> onLocationChange;
    // A visit, back or forward move changed the folder and was not a synchronised move.
    std::function<void(const QString& fromPath, const QString& toPath)> onBrowse;
    // The other side's selected pane, or null while the window shows a single pane.
    std::function<PaneViewController*()> findOtherPane;
    std::function<void(const FileSystemProviderPtr& provider, const QString& path)> onOpenInNewTab;
    std::function<void()> onDuplicateInOtherPane;
    std::function<void()> onDisconnect;
    // The tab's title or connecting state changed (whenever connectingServerName is set or cleared).
    std::function<void()> onTabAppearanceChange;
    std::function<void()> onViewModeChange;
    std::function<void()> onHiddenFilesChange;
    // The terminal was shown, hidden or resized.
    std::function<void()> onTerminalChange;

    // State read and written by the owner.
    [[nodiscard]] bool isActive() const;
    void setActive(bool isActive);
    [[nodiscard]] ActivePaneIndicatorView* activeIndicator();
    [[nodiscard]] FileViewMode viewMode() const;
    // Shows the folder in another view mode (stored for the folder unless it is the column view) and calls
    // onViewModeChange.
    void setViewMode(FileViewMode mode);
    [[nodiscard]] const FileSystemProviderPtr& provider() const;
    [[nodiscard]] const NavigationHistory& history() const;
    [[nodiscard]] std::optional<QString> connectingServerName() const;
    [[nodiscard]] bool showsHiddenFiles() const;
    // Sets the pane's own switch (a duplicated or restored tab); does not touch the setting.
    void setShowsHiddenFiles(bool showsHiddenFiles);
    // Paths selected by the next applied listing instead of its own choice; cleared by it.
    [[nodiscard]] std::optional<QSet<QString>> pathsToSelectAfterReload() const;
    void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths);
    // The terminal is reopened once at this height (a restored tab).
    std::optional<double> terminalHeightToRestore;
    // The toolbar filter field's text for this pane.
    [[nodiscard]] QString filterQuery() const;
    void setFilterQuery(const QString& query);
    // Folder sizes measured by the space map; a change re-sorts when sorted by size, else redraws.
    [[nodiscard]] QHash<QString, qint64> measuredFolderSizes() const;
    void setMeasuredFolderSizes(const QHash<QString, qint64>& sizes);

    // Views.
    // The pane's own content view (path control, file views, status bar); built on first use, which starts
    // the pane (first listing, observers, free-space timer).
    [[nodiscard]] QWidget* view();
    // What a tab set puts on screen: the pane's view with the terminal slot below it. Made on first use.
    [[nodiscard]] PaneTerminalSplitView* tabContentView();
    [[nodiscard]] QLabel* statusLabel();
    [[nodiscard]] PaneProgressView* progressView();
    [[nodiscard]] FileTableView* tableView();
    // The view that holds the pane's keyboard focus in its view mode.
    [[nodiscard]] QWidget* currentFileView();
    void focusCurrentFileView();

    // Rows and selection.
    [[nodiscard]] const QList<FileItem>& items() const;
    [[nodiscard]] QList<FileItem> selectedItems() const;
    [[nodiscard]] QSet<QString> selectedPaths() const;
    // Selects the first row with this path and scrolls it into view; nothing when no row has it.
    void selectItem(const QString& path);

    // Navigation. navigate returns at once; the listing is applied later. onError replaces the pane's own
    // error presentation for this load.
    void navigate(const QString& path, const NavigationIntent& intent, bool isSynchronizedMove = false,
                  ErrorAction onError = {});
    // visit when the provider is local, else open with a new local provider ("local").
    void openLocalFolder(const QString& path);
    void openLocation(const FileSystemProviderPtr& provider, const QString& path);
    void applySortOrder(const FileSortOrder& order);
    [[nodiscard]] FileSortOrder sortOrder() const;

    // The symbol of a folder of the path control for providers with folder symbols of their own (a container
    // engine's categories); none keeps the folder icon. Set once at launch.
    using FolderSymbolNamer =
        std::function<std::optional<QString>(const FileSystemProvider&, const QString& path)>;
    static void setFolderSymbolNamer(FolderSymbolNamer namer);

    // Presentation.
    void showConnecting(const QString& serverName, std::function<void()> cancel);
    void showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                               std::function<void()> retry);
    // A sheet on the pane's window; without a window, the description in red in the status label.
    void presentError(const std::exception_ptr& error);
    // The name of a folder (window and tab titles, loading message).
    [[nodiscard]] QString folderName(const QString& path) const;
    // The window subtitle: the volume's name for local folders.
    [[nodiscard]] QString currentFolderTitle() const;
    // The tab tooltip.
    [[nodiscard]] QString locationTitle() const;

    // The toolbar filter field: its text changed (filterQuery is already set).
    void updateFilter();
    // A key of the filter field's editor; true when the pane handled it.
    bool handleFilterFieldCommand(FilterFieldCommand command);

    // Stops everything the pane runs; called before its tab goes away.
    void tearDown();

    // Palettes. At most one is open: showing one closes the other.
    // Shows the quick-open palette, or refocuses the open one; with text, the field takes it.
    void presentQuickOpen(const std::optional<QString>& text = std::nullopt);
    void dismissQuickOpen();
    // Shows the quick-select palette when the pane shows items, or refocuses the open one.
    void presentQuickSelect();
    void dismissQuickSelect();
    [[nodiscard]] PaneQuickOpen& quickOpen() { return *m_quickOpen; }
    [[nodiscard]] PaneQuickSelect& quickSelect() { return *m_quickSelect; }
    // Puts a palette over the file list: 6 px under its top (under the column header in the list view).
    void placePalette(PaletteView* palette);
    // Typed paths can be gone to: not where the provider lists managed objects, nor at the tagged items.
    [[nodiscard]] bool canGoToFolder() const;
    // Scrolls the list and the icon view to the row.
    void scrollToRow(int row);

    // The logic behind the pane.
    [[nodiscard]] PaneController& controller();
    [[nodiscard]] const PaneController& controller() const;

    // Command chain.
    [[nodiscard]] bool respondsToCommand(const QString& id) const override;
    void performCommand(const Command& command) override;
    bool validateCommand(CommandItem& item) override;
    // The Open With submenu for the selection (the menu bar borrows its items).
    [[nodiscard]] std::unique_ptr<QMenu> makeOpenWithMenu() override;

private:
    void loadView();
    void installFileCommands();
    // The file view of the shown mode; null before the view is loaded.
    [[nodiscard]] QAbstractItemView* shownFileView() const;
    void wireController();
    void showStatus();
    void showOverlay();
    void showNoResultsMessage();
    void showPathControl();
    void showColumns();
    void syncSortIndicator();
    void focusFilterField();

    std::unique_ptr<PaneController> m_controller;
    std::unique_ptr<PaneQuickOpen> m_quickOpen;
    std::unique_ptr<PaneQuickSelect> m_quickSelect;
    std::unique_ptr<PaneFileViews> m_fileViews;
    QPointer<PaneView> m_view;
    QPointer<PaneTerminalSplitView> m_tabContentView;
    QPointer<ActivePaneIndicatorView> m_activeIndicator;
    FileViewMode m_viewMode;
};

} // namespace Pallesk
