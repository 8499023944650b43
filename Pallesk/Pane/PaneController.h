#pragma once

#include "FileItem.h"
#include "FileSearchQuery.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "FileTypeResolver.h"
#include "FileViewMode.h"
#include "FilterFieldCommand.h"
#include "HookList.h"
#include "ListColumn.h"
#include "NavigationHistory.h"
#include "NavigationIntent.h"
#include "PaneBrowsing.h"
#include "PaneDisplayState.h"
#include "PaneFilter.h"
#include "PaneFolderNames.h"
#include "PaneFolderWatching.h"
#include "PaneItemOpening.h"
#include "PaneListing.h"
#include "PaneSelection.h"
#include "PaneSorting.h"
#include "PaneStatusLine.h"
#include "SearchResultsOrder.h"
#include "TaggedItemsProvider.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QItemSelectionModel;

namespace Pallesk {

class ContentTypeLoader;
class Defaults;
class FileListModel;
class FolderViewOptionsStore;
class PaneGitStatus;
class PaneSearch;
class PaneSearchHost;
class RecentFolderStore;
struct Notification;

// The stores a pane uses; null members mean the shared ones.
struct PaneServices {
    Defaults* defaults = nullptr;
    FolderViewOptionsStore* viewOptions = nullptr;
    RecentFolderStore* recentFolders = nullptr;
};

// The logic of one pane, without widgets: the shown folder of one provider and its history, navigation (a
// navigation cancels the running load; a listing that arrives for a superseded navigation is dropped), the
// rows (the listing filtered and sorted, in one model with one selection model shared by every view),
// the search, content types, hidden files and the list columns. Its other jobs are parts of their own that it
// owns: the listing and its jobs (PaneListing), the selection (PaneSelection), the sort order
// (PaneSorting), the filter (PaneFilter), folder watching (PaneFolderWatching), the Git status
// (PaneGitStatus), the status line and overlay with free space (PaneStatusLine), the path control's items
// and the folder names and titles (PaneFolderNames), opening items (PaneItemOpening) and the browsing
// actions that the pane's commands perform (PaneBrowsing; the command sets of the pane's bridge decide which
// commands it answers and when each is enabled). Its calls below that only hand on to a part say which.
// Main thread only.
//
// The views bind to its signals and call its hooks; the tests drive it directly.
class PaneController : public QObject {
    Q_OBJECT
public:
    using ErrorAction = std::function<void(const std::exception_ptr& error)>;

    using Services = PaneServices;

    // The folder of the tagged-items place.
    static inline const QString& taggedItemsRootPath = TaggedItemsProvider::taggedItemsRootPath;
    // The provider that shows the items carrying the tag as the folder taggedItemsRootPath, from the folder
    // index the application keeps; null when it keeps none.
    [[nodiscard]] static FileSystemProviderPtr taggedItemsProvider(const FileTag& tag);

    PaneController(FileSystemProviderPtr provider, const QString& path, FileViewMode viewMode,
                   Services services = {}, QObject* parent = nullptr);
    ~PaneController() override;

    // Hooks the views set (all optional).
    // An inline rename of a row is in progress.
    std::function<bool()> isRenamingInline;
    // The pane's window is at least partly visible and the pane's view is not hidden.
    std::function<bool()> isVisibleOnScreen;
    // The pane's view is in a window (errors become sheets; without one they show in the status line).
    std::function<bool()> hasWindow;
    // The object that the pane's notifications name (the pane the window knows); this controller when null.
    QObject* notificationObject = nullptr;
    // The other side's pane, or null.
    std::function<PaneController*()> findOtherPane;
    // The folder an alias file leads to, or nothing; the open command enters it instead of opening the
    // file. Blocking: called off the main thread, so it must keep no state of its own.
    std::function<std::optional<QString>(const FileItem& item, const FileSystemProvider& provider)>
        resolveAlias;
    // The preview window: Space opens or closes it; Escape first stops a preview download or closes the
    // window (answering whether it did either).
    std::function<void()> toggleQuickLook;
    std::function<bool()> dismissQuickLook;
    // Closes the preview window when it is visible (the pane's volume is about to go away).
    std::function<void()> closeQuickLook;
    // A navigation to another folder starts (every intent but reload and live refresh): the palettes over the
    // pane close.
    std::function<void()> onNavigationStart;
    // Escape and tear-down first cancel a running checksum command or opening of server files (answering
    // whether one ran).
    std::function<bool()> cancelPaneTask;
    // Opens files of a provider that is not local (through the server-file cache).
    std::function<void(const QList<FileItem>& files)> openServerFiles;
    // A navigation to a provider whose connection ended (its server restarted): connects the server again,
    // asking what connecting asks, and then takes the new connection to the folder with the same intent
    // (adoptReconnectedProvider for the pane's own provider). Answers false when it cannot (no saved server
    // connects that way); the navigation then goes ahead and fails with the connection's error.
    std::function<bool(const FileSystemProviderPtr& ended, const QString& folder,
                       const NavigationIntent& intent)>
        reconnectEndedConnection;

    // What command sets add to the pane (they reach it through their PaneCommandHost); each hook lasts as
    // long as the registration that adding it answers.
    // Opens one selected item in a way of its own, instead of entering or opening it, answering whether it
    // took the item; the first handler that takes it opens it.
    HookList<bool(const FileItem& item)> openItemHandlers;
    // Gives the items of a listing of folder what they show before the pane shows them (names of their own);
    // every applied listing passes through each in turn, column listings too. Must be quick.
    HookList<QList<FileItem>(QList<FileItem> items, const QString& folder)> listingDecorators;
    [[nodiscard]] QList<FileItem> decoratedListing(QList<FileItem> items, const QString& folder) const;

    // The parts that do the pane's jobs.
    [[nodiscard]] PaneListing& listing() { return *m_listing; }
    [[nodiscard]] const PaneListing& listing() const { return *m_listing; }
    [[nodiscard]] PaneBrowsing& browsing() { return *m_browsing; }
    [[nodiscard]] const PaneBrowsing& browsing() const { return *m_browsing; }
    [[nodiscard]] PaneSorting& sorting() { return *m_sorting; }
    [[nodiscard]] PaneFilter& filter() { return *m_filter; }
    [[nodiscard]] const PaneFilter& filter() const { return *m_filter; }
    [[nodiscard]] PaneFolderWatching& folderWatching() { return *m_folderWatching; }
    [[nodiscard]] PaneGitStatus& gitStatus() { return *m_gitStatus; }
    [[nodiscard]] const PaneGitStatus& gitStatus() const { return *m_gitStatus; }
    [[nodiscard]] PaneStatusLine& statusLine() { return *m_statusLine; }
    [[nodiscard]] const PaneStatusLine& statusLine() const { return *m_statusLine; }
    [[nodiscard]] PaneFolderNames& folderNames() { return *m_folderNames; }
    [[nodiscard]] const PaneFolderNames& folderNames() const { return *m_folderNames; }

    // State.
    [[nodiscard]] const FileSystemProviderPtr& provider() const { return m_provider; }
    // A new connection to the pane's server (the same provider id) in place of one that ended; the shown
    // folder, history and selection stay, and the next navigation uses it.
    void adoptReconnectedProvider(const FileSystemProviderPtr& provider);
    [[nodiscard]] const NavigationHistory& history() const { return m_history; }
    [[nodiscard]] const QString& currentPath() const { return m_history.currentPath; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    void setActive(bool active) { m_isActive = active; }
    [[nodiscard]] FileViewMode viewMode() const { return m_viewMode; }
    // Switches the view mode; switching to icons or the list is remembered for the folder.
    void setViewMode(FileViewMode mode);
    [[nodiscard]] bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool showsHiddenFiles);
    [[nodiscard]] const QString& filterText() const { return m_filter->text(); }
    [[nodiscard]] const QString& filterQuery() const { return m_filter->query(); }
    void setFilterQuery(const QString& query) { m_filter->setQuery(query); }
    [[nodiscard]] const QHash<QString, qint64>& measuredFolderSizes() const { return m_measuredFolderSizes; }
    void setMeasuredFolderSizes(const QHash<QString, qint64>& sizes);
    [[nodiscard]] const std::optional<QSet<QString>>& pathsToSelectAfterReload() const
    {
        return m_pathsToSelectAfterReload;
    }
    void setPathsToSelectAfterReload(std::optional<QSet<QString>> paths)
    {
        m_pathsToSelectAfterReload = std::move(paths);
    }
    [[nodiscard]] const std::optional<QString>& pathToRenameAfterReload() const
    {
        return m_pathToRenameAfterReload;
    }
    void setPathToRenameAfterReload(std::optional<QString> path)
    {
        m_pathToRenameAfterReload = std::move(path);
    }
    [[nodiscard]] const std::optional<QString>& connectingServerName() const
    {
        return m_statusLine->connectingServerName();
    }
    [[nodiscard]] const std::optional<QString>& loadingFolderPath() const
    {
        return m_statusLine->loadingFolderPath();
    }
    [[nodiscard]] bool isLoading() const { return m_listing->isLoading(); }
    // The folder loading belongs to the provider the pane is opening, not to the one it shows.
    [[nodiscard]] bool isLoadingOtherProvider() const { return m_isLoadingOtherProvider; }
    [[nodiscard]] bool isTornDown() const { return m_isTornDown; }
    [[nodiscard]] bool hasStarted() const { return m_hasStarted; }
    [[nodiscard]] const PaneListing::ColumnListings& columnListings() const
    {
        return m_listing->columnListings();
    }
    // Keeps a folder's listing for the column view (the pane's own listings and the ones the column view
    // loads). The folders the column view shows stay: the shown folder, its ancestors and the one selected
    // folder. Of the others only the most recently kept stay, up to PaneListing::columnListingsBudget items
    // together, so browsing many large folders holds no more than that.
    void keepColumnListing(const QString& folder, const QList<FileItem>& listing);

    // Rows and selection.
    [[nodiscard]] FileListModel& model() { return *m_model; }
    [[nodiscard]] QItemSelectionModel& selectionModel() { return m_selection->selectionModel(); }
    [[nodiscard]] FileTypeResolver& fileTypeResolver() { return m_fileTypeResolver; }
    // The listing in the provider's order (the pane keeps it sorted; this order is made when asked for).
    [[nodiscard]] const QList<FileItem>& loadedItems() const { return m_listing->itemsAsListed(); }
    [[nodiscard]] const QList<FileItem>& items() const;
    // The selection, worked out once per change of the selection or of the rows and shared by every
    // reader until the next: the selected rows (ascending) and their items. Counting it and asking whether
    // anything is selected read the selection's ranges alone.
    [[nodiscard]] const SelectionRanges::Runs& selectedRuns() const { return m_selection->runs(); }
    [[nodiscard]] const QList<int>& selectedRows() const { return m_selection->rows(); }
    [[nodiscard]] const QList<FileItem>& selectedItems() const { return m_selection->items(); }
    [[nodiscard]] qsizetype selectedCount() const { return m_selection->count(); }
    [[nodiscard]] QSet<QString> selectedPaths() const { return m_selection->paths(); }
    [[nodiscard]] bool hasSelection() const { return !m_selection->isEmpty(); }
    [[nodiscard]] bool isOneFolderSelected() const { return m_selection->isOneFolder(); }
    [[nodiscard]] QSet<QString> loadedItemNames() const;
    [[nodiscard]] QList<FileItem> visibleItems() const;
    // How many listed items the rows are drawn from (the hidden ones left out unless shown).
    [[nodiscard]] int unhiddenCount() const { return m_unhiddenCount; }
    // Items that transfers are writing into the shown folder right now, as rows (ArrivingItems): those the
    // rows would show (not for search results; the hidden ones and the filter's as for the listing) follow
    // the items as arriving rows until the listing has them (FileListModel).
    void setArrivingPlaceholders(QList<FileItem> placeholders);
    // Rebuilds the rows from the listing and selects the paths.
    void reloadItems(const QSet<QString>& pathsToSelect, bool scrollToFirst);
    // Rebuilds the rows from the listing and the presorted rows of a job when they hold for the pane's
    // settings.
    void reloadRows(const QSet<QString>& pathsToSelect, bool scrollToFirst,
                    const PaneListing::Presorted* presorted);
    // Rebuilds the rows for new badges: same items, same selection, so the status line keeps what it shows
    // (a command's report stays).
    void reloadBadges();
    // Selects the first row with path (alone) and scrolls to it.
    void selectItem(const QString& path);
    // Selects exactly these rows, as one range per run of adjacent rows (the views' own selection gestures
    // go through the selection model).
    void selectRows(const QList<int>& rows) { m_selection->selectRows(rows); }
    void selectRuns(const SelectionRanges::Runs& runs) { m_selection->selectRuns(runs); }

    // Life cycle: start() once the view exists (observers, sort order, first listing, free-space timer).
    void start();
    void tearDown();

    // Navigation.
    void navigate(const QString& path, const NavigationIntent& intent, bool isSynchronizedMove = false,
                  ErrorAction onError = {});
    void openLocalFolder(const QString& path);
    void openLocation(const FileSystemProviderPtr& provider, const QString& path);
    void cancelLoading();
    // The folder's ancestors within the provider's root, and the folder.
    [[nodiscard]] QStringList pathComponents(const QString& path) const;
    // Opens the selection: a single folder is entered, files open in their default applications
    // (PaneItemOpening). fromClickBelowRows: the double click that asked for it hit no row.
    void openSelectedItems(bool fromClickBelowRows = false)
    {
        m_itemOpening->openSelectedItems(fromClickBelowRows);
    }
    // The folder a selected folder item leads to (links of local folders resolved).
    [[nodiscard]] QString folderPathOfItem(const FileItem& item) const
    {
        return m_itemOpening->folderPathOfItem(item);
    }

    // Sorting (PaneSorting).
    using SortDescriptor = PaneSorting::SortDescriptor;
    [[nodiscard]] const FileSortOrder& sortOrder() const { return m_sorting->order(); }
    void applySortOrder(const FileSortOrder& order) { m_sorting->apply(order); }

    // Filter (PaneFilter) and search. The window's search field filters the folder by name, or searches its
    // subfolders or the whole computer, as the pane's search bar says.
    void updateFilter() { m_filter->update(); }
    bool handleFilterFieldCommand(FilterFieldCommand command)
    {
        return m_filter->handleFieldCommand(command);
    }
    void showFilter() { m_filter->show(); }
    // Escape in the pane: a running task or the preview goes first, then the filter and the search close.
    void dismissQuickLookOrFilter() { m_filter->dismiss(); }
    // The search bar's kind, date and size criteria while they narrow this folder's rows.
    [[nodiscard]] std::optional<FileSearchQuery> criteriaFilter() const { return m_filter->criteria(); }
    [[nodiscard]] bool isSearchBarVisible() const;
    [[nodiscard]] bool isShowingSearchResults() const;
    [[nodiscard]] PaneSearch& search() { return *m_search; }
    [[nodiscard]] const PaneSearch& search() const { return *m_search; }
    [[nodiscard]] PaneSearchHost& searchHost() { return *m_searchHost; }
    [[nodiscard]] const PaneSearchHost& searchHost() const { return *m_searchHost; }
    // The centred message over the list when a search found nothing; absent hides it.
    [[nodiscard]] const std::optional<QString>& noResultsMessage() const;

    // Content types of remote files without an extension.
    void requestContentTypeIfNeeded(const FileItem& item);
    // A view is about to show row.
    void rowWillBeShown(int row);
    void applyContentTypes(const QHash<QString, QString>& resolved);
    [[nodiscard]] ContentTypeLoader& contentTypeLoader() { return *m_contentTypeLoader; }

    // Outside changes (PaneFolderWatching).
    // A change of the watched folder: a live refresh, deferred while an inline rename runs, and repeated
    // once the running listing lands when one runs.
    void folderDidChange() { m_folderWatching->folderDidChange(); }
    void fileSystemDidChange(const Notification& notification)
    {
        m_folderWatching->fileSystemDidChange(notification);
    }
    void volumeWillUnmount(const QString& volumePath) { m_folderWatching->volumeWillUnmount(volumePath); }
    // The inline rename ended; a live refresh that waited for it runs now.
    void inlineRenameDidEnd() { m_folderWatching->inlineRenameDidEnd(); }
    [[nodiscard]] static QString nearestExistingFolder(const QString& path)
    {
        return PaneFolderWatching::nearestExistingFolder(path);
    }
    [[nodiscard]] static bool isLocalDirectory(const QString& path)
    {
        return PaneFolderWatching::isLocalDirectory(path);
    }

    // Status line and overlay (PaneStatusLine).
    [[nodiscard]] const PaneStatus& status() const { return m_statusLine->status(); }
    void updateStatusBar() { m_statusLine->update(); }
    // A status text of the pane's own work ("Receiving 3 items…"); the next status update replaces it.
    void showStatusText(const QString& text) { m_statusLine->showText(text); }
    // The message of work the pane runs until it ends ("Compressing “a.txt”… · Esc to cancel"): while set,
    // the status line shows it through reloads, selection changes and free-space updates; the overlay's
    // message and a pull's or push's go before it.
    void setRunningTaskMessage(std::optional<QString> message)
    {
        m_statusLine->setRunningTaskMessage(std::move(message));
    }
    // A status text about work the pane's files went through elsewhere ("Saved “a.txt” to …" of an edited
    // server file): it stays through the pane's reloads of the shown folder and its free-space updates, and
    // gives way to the overlay's message, the next status text or notice, a selection change and a move to
    // another folder.
    void showStatusNotice(const QString& text) { m_statusLine->showNotice(text); }
    [[nodiscard]] const PaneOverlay& overlay() const { return m_statusLine->overlay(); }
    [[nodiscard]] const std::optional<QString>& progressStatusMessage() const
    {
        return m_statusLine->progressMessage();
    }
    // The overlay hid itself (its OK button); clears the message it showed.
    void overlayDidHide() { m_statusLine->overlayDidHide(); }
    void presentError(const std::exception_ptr& error);
    void showConnecting(const QString& serverName, std::function<void()> cancel)
    {
        m_statusLine->showConnecting(serverName, std::move(cancel));
    }
    void showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                               std::function<void()> retry)
    {
        m_statusLine->showConnectionFailure(serverName, error, std::move(retry));
    }
    [[nodiscard]] std::optional<qint64> availableSpaceInBytes() const
    {
        return m_statusLine->availableSpaceInBytes();
    }
    [[nodiscard]] bool isReadOnly() const { return m_statusLine->isReadOnly(); }

    // Names (PaneFolderNames) and columns.
    // The name a tab, the path control and messages show for a folder of the pane: the provider's name at its
    // root, an online account's service for its folder in the desktop's GVfs folder, else the folder's name.
    [[nodiscard]] QString folderName(const QString& path) const { return m_folderNames->folderName(path); }
    [[nodiscard]] QString currentFolderTitle() const { return m_folderNames->currentFolderTitle(); }
    [[nodiscard]] QString locationTitle() const { return m_folderNames->locationTitle(); }
    [[nodiscard]] bool isColumnHidden(ListColumn column) const { return m_hiddenColumns.contains(column); }
    void updateColumns();

    // Shows or hides the hidden files, remembered for every pane.
    void toggleHiddenFiles();

    // Capabilities that the pane's command rules read.
    [[nodiscard]] bool isTaggedItemsRoot() const;
    // A folder search exists (running or finished) and its results are the listing.
    [[nodiscard]] bool isFileSearchRunning() const;
    // The settings store the pane was given (the standard one when none).
    [[nodiscard]] Defaults& defaults() const;
    [[nodiscard]] FolderViewOptionsStore& viewOptions() const;
    // The object that the pane's notifications name.
    [[nodiscard]] QObject* paneObject();

Q_SIGNALS:
    // Callbacks of the owner.
    void selectionChanged();
    void locationChanged();
    void browsed(const QString& fromPath, const QString& toPath);
    void openInNewTabRequested(const Pallesk::FileSystemProviderPtr& provider, const QString& path);
    void duplicateInOtherPaneRequested();
    void tabAppearanceChanged();
    void viewModeChanged();
    void hiddenFilesChanged();
    // What the views show.
    void statusChanged();
    void overlayChanged();
    void pathControlChanged();
    void columnsChanged();
    void sortDescriptorChanged();
    void scrollToRowRequested(int row);
    void focusFileViewRequested();
    void rowsReplaced(const QList<int>& rows);
    // Present as a sheet on the pane's window.
    void errorPresented(const std::exception_ptr& error);
    // Start an inline rename of the row (the next listing asked for it).
    void renameRequested(const QString& path);
    // Focus the window's filter field.
    void filterFieldFocusRequested();
    void noResultsMessageChanged();

private:
    void restoreViewMode(const QString& path);
    [[nodiscard]] RecentFolderStore& recentFolders() const;

    void applyListing(PaneListing::Listing listing, const NavigationIntent& intent, bool isSynchronizedMove);
    void tableSelectionDidChange();
    // The arriving placeholders of the shown folder that its rows would show.
    [[nodiscard]] QList<FileItem> shownArrivingPlaceholders() const;
    // The items the hidden-files setting, the filter text and the criteria filter let through.
    [[nodiscard]] QList<FileItem> filteredRows(const QList<FileItem>& items) const;
    // The provider a navigation to folder that changes no provider lists it with.
    [[nodiscard]] FileSystemProviderPtr providerFor(const QString& folder) const;

    Services m_services;
    FileSystemProviderPtr m_provider;
    // The tag's provider of the history's tag folder while the pane shows this computer's folders after it.
    FileSystemProviderPtr m_taggedItemsHistoryProvider;
    NavigationHistory m_history;
    FileViewMode m_viewMode;
    bool m_isActive = false;
    bool m_showsHiddenFiles = false;
    bool m_hasStarted = false;
    // Whether a listing has been applied: the first one shows the pane's folder for the first time.
    bool m_hasShownListing = false;
    bool m_isTornDown = false;

    FileTypeResolver m_fileTypeResolver;
    std::unique_ptr<FileListModel> m_model;
    std::unique_ptr<PaneSelection> m_selection;
    bool m_isReloadingRows = false;
    // Set while the rows are rebuilt only for new badges: same items, same selection, so the status line
    // keeps what it shows (a command's report stays).
    bool m_keepsStatusOnReload = false;
    int m_unhiddenCount = 0;
    QList<FileItem> m_arrivingPlaceholders;
    // The folder the model's rows were last built for: a location change names the new one before its
    // rows are reset.
    std::optional<QString> m_rowsFolder;

    QHash<QString, qint64> m_measuredFolderSizes;
    std::optional<QSet<QString>> m_pathsToSelectAfterReload;
    std::optional<QString> m_pathToRenameAfterReload;
    // The folder loading belongs to the provider the pane is opening, not to the one it shows.
    bool m_isLoadingOtherProvider = false;
    QSet<ListColumn> m_hiddenColumns;
    std::unique_ptr<ContentTypeLoader> m_contentTypeLoader;

    std::unique_ptr<PaneStatusLine> m_statusLine;
    std::unique_ptr<PaneGitStatus> m_gitStatus;
    std::unique_ptr<PaneListing> m_listing;
    std::unique_ptr<PaneSorting> m_sorting;
    std::unique_ptr<PaneFilter> m_filter;
    std::unique_ptr<PaneFolderWatching> m_folderWatching;
    std::unique_ptr<PaneFolderNames> m_folderNames;
    std::unique_ptr<PaneItemOpening> m_itemOpening;
    std::unique_ptr<PaneBrowsing> m_browsing;

    // The host goes after the search that holds it.
    std::unique_ptr<PaneSearchHost> m_searchHost;
    std::unique_ptr<PaneSearch> m_search;
    SearchResultsOrder m_searchResultsOrder;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(std::exception_ptr)
