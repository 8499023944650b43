#pragma once

#include "Command.h"
#include "CommandItem.h"
#include "FileItem.h"
#include "FileSearchQuery.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "FileTypeResolver.h"
#include "FileViewMode.h"
#include "FilterFieldCommand.h"
#include "GitFileState.h"
#include "GitStatus.h"
#include "Jobs.h"
#include "ListColumn.h"
#include "NavigationHistory.h"
#include "NavigationIntent.h"
#include "PaneDisplayState.h"
#include "SearchResultsOrder.h"
#include "TaggedItemsProvider.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QItemSelectionModel;

namespace Pallesk {

class ContentTypeLoader;
class Defaults;
class FileListModel;
class FolderViewOptionsStore;
class FolderWatcher;
class ListingCountWatch;
class PaneSearch;
class PaneSearchHost;
class RecentFolderStore;
class TaggedItemsSearch;
struct Notification;

// The stores a pane uses; null members mean the shared ones.
struct PaneServices {
    Defaults* defaults = nullptr;
    FolderViewOptionsStore* viewOptions = nullptr;
    RecentFolderStore* recentFolders = nullptr;
};

// The logic of one pane, without widgets: the shown folder of one provider and its history, the listing
// pipeline (a navigation cancels the running load; a listing that arrives for a superseded navigation is
// dropped), the rows (the listing filtered and sorted, in one model with one selection model shared by every
// view), sorting and filtering, the status line, the path control's items, the overlay, folder watching,
// free space, content types and the browsing actions that the pane's commands perform (the command sets of
// the pane's bridge decide which commands it answers and when each is enabled). Main thread only.
//
// The views bind to its signals and call its hooks; the tests drive it directly.
class PaneController : public QObject {
    Q_OBJECT
public:
    using ErrorAction = std::function<void(const std::exception_ptr& error)>;

    using Services = PaneServices;

    // How long a load runs before the overlay names it, and how often free space is refreshed.
    static constexpr int loadingIndicatorDelayMilliseconds = 250;
    static constexpr int availableSpaceIntervalMilliseconds = 3000;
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
    // Opens an archive file of this computer that the archive module browses as a folder (its names:
    // ArchiveModules::canBrowse); the open command calls it instead of opening the file.
    std::function<void(const FileItem& archive)> openArchive;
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
    // Gives the items of a listing their shown names before the pane shows them (an audio CD's tracks under
    // their album titles); every applied listing passes through it, column listings too. Must be quick.
    std::function<QList<FileItem>(QList<FileItem> items, const QString& folder)> applyAudioCDTrackTitles;
    // Opens files of a provider that is not local (through the server-file cache).
    std::function<void(const QList<FileItem>& files)> openServerFiles;
    // A navigation to a provider whose connection ended (its server restarted): connects the server again,
    // asking what connecting asks, and then takes the new connection to the folder with the same intent
    // (adoptReconnectedProvider for the pane's own provider). Answers false when it cannot (no saved server
    // connects that way); the navigation then goes ahead and fails with the connection's error.
    std::function<bool(const FileSystemProviderPtr& ended, const QString& folder,
                       const NavigationIntent& intent)>
        reconnectEndedConnection;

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
    [[nodiscard]] const QString& filterText() const { return m_filterText; }
    [[nodiscard]] const QString& filterQuery() const { return m_filterQuery; }
    void setFilterQuery(const QString& query) { m_filterQuery = query; }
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
        return m_connectingServerName;
    }
    [[nodiscard]] const std::optional<QString>& progressStatusMessage() const
    {
        return m_progressStatusMessage;
    }
    [[nodiscard]] const std::optional<QString>& loadingFolderPath() const { return m_loadingFolderPath; }
    [[nodiscard]] bool isLoading() const { return m_loadTask.has_value(); }
    [[nodiscard]] bool hasDeferredLiveRefresh() const { return m_hasDeferredLiveRefresh; }
    [[nodiscard]] std::optional<qint64> availableSpaceInBytes() const { return m_availableSpaceInBytes; }
    [[nodiscard]] bool isReadOnly() const { return m_isReadOnly; }
    [[nodiscard]] const std::optional<QString>& readOnlyFormatName() const { return m_readOnlyFormatName; }
    [[nodiscard]] bool isTornDown() const { return m_isTornDown; }
    [[nodiscard]] bool hasStarted() const { return m_hasStarted; }
    [[nodiscard]] const QHash<QString, QList<FileItem>>& columnListings() const { return m_columnListings; }
    // Keeps a folder's listing for the column view (the pane's own listings and the ones the column view
    // loads). The folders the column view shows stay: the shown folder, its ancestors and the one selected
    // folder. Of the others only the most recently kept stay, up to columnListingsBudget items together,
    // so browsing many large folders holds no more than that.
    void keepColumnListing(const QString& folder, const QList<FileItem>& listing);
    static constexpr qsizetype columnListingsBudget = 4096;
    [[nodiscard]] FolderWatcher* folderWatcher() const { return m_folderWatcher.get(); }
    // The search that keeps a shown tag's items up to date (at a tag's folder only).
    [[nodiscard]] TaggedItemsSearch* taggedItemsSearch() const { return m_taggedItemsSearch.get(); }

    // Rows and selection.
    [[nodiscard]] FileListModel& model() { return *m_model; }
    [[nodiscard]] QItemSelectionModel& selectionModel() { return *m_selectionModel; }
    [[nodiscard]] FileTypeResolver& fileTypeResolver() { return m_fileTypeResolver; }
    // The listing in the provider's order (the pane keeps it sorted; this order is made when asked for).
    [[nodiscard]] const QList<FileItem>& loadedItems() const;
    [[nodiscard]] const QList<FileItem>& items() const;
    // The selection, worked out once per change of the selection or of the rows and shared by every
    // reader until the next: the selected rows (ascending) and their items. Counting it and asking whether
    // anything is selected read the selection's ranges alone.
    [[nodiscard]] const QList<int>& selectedRows() const;
    [[nodiscard]] const QList<FileItem>& selectedItems() const;
    [[nodiscard]] qsizetype selectedCount() const;
    [[nodiscard]] QSet<QString> selectedPaths() const;
    [[nodiscard]] QSet<QString> loadedItemNames() const;
    [[nodiscard]] QList<FileItem> unhiddenItems() const;
    [[nodiscard]] QList<FileItem> visibleItems() const;
    // Rebuilds the rows from the listing and selects the paths.
    void reloadItems(const QSet<QString>& pathsToSelect, bool scrollToFirst);
    // Selects the first row with path (alone) and scrolls to it.
    void selectItem(const QString& path);
    // Selects exactly these rows, as one range per run of adjacent rows (the views' own selection gestures
    // go through the selection model).
    void selectRows(const QList<int>& rows);

    // Life cycle: start() once the view exists (observers, sort order, first listing, free-space timer).
    void start();
    void tearDown();

    // Navigation.
    void navigate(const QString& path, const NavigationIntent& intent, bool isSynchronizedMove = false,
                  ErrorAction onError = {});
    void openLocalFolder(const QString& path);
    void openLocation(const FileSystemProviderPtr& provider, const QString& path);
    void cancelLoading();
    void openEnclosingFolder();
    // When the pane shows an archive: this computer's folder that holds it, with the archive selected.
    void leaveArchive();
    // The folder above the shown one, or while a folder of the shown provider loads, above that one (the
    // path control shows it).
    [[nodiscard]] std::optional<QString> enclosingFolderPath() const;
    [[nodiscard]] QStringList pathComponents(const QString& path) const;
    // Opens the selection: a single folder is entered, files open in their default applications.
    // fromClickBelowRows: the double click that asked for it hit no row.
    void openSelectedItems(bool fromClickBelowRows = false);
    // The folder a selected folder item leads to (links of local folders resolved).
    [[nodiscard]] QString folderPathOfItem(const FileItem& item) const;

    // Sorting. The sort descriptor stands for the list header's sort indicator.
    struct SortDescriptor {
        QString key;
        bool isAscending = true;
        friend bool operator==(const SortDescriptor&, const SortDescriptor&) = default;
    };
    [[nodiscard]] const FileSortOrder& sortOrder() const { return m_sortOrder; }
    [[nodiscard]] const std::optional<SortDescriptor>& sortDescriptor() const { return m_sortDescriptor; }
    void applySortOrder(const FileSortOrder& order);
    void setSortDirection(bool isAscending);
    // The list header's sort descriptors changed (a header click or applySortOrder).
    void setSortDescriptor(const SortDescriptor& descriptor);
    // A click on a column header: a sortable column sorts by its field, ascending, or flips the direction
    // when it already sorts; other columns change nothing.
    void headerClicked(ListColumn column);
    void restoreSortOrder(const QString& path);

    // Filter and search. The window's search field filters the folder by name, or searches its subfolders
    // or the whole computer, as the pane's search bar says.
    void updateFilter();
    bool handleFilterFieldCommand(FilterFieldCommand command);
    [[nodiscard]] bool isSearchBarVisible() const;
    [[nodiscard]] bool isShowingSearchResults() const;
    [[nodiscard]] PaneSearch& search() { return *m_search; }
    [[nodiscard]] const PaneSearch& search() const { return *m_search; }
    [[nodiscard]] PaneSearchHost& searchHost() { return *m_searchHost; }
    // The centred message over the list when a search found nothing; absent hides it.
    [[nodiscard]] const std::optional<QString>& noResultsMessage() const { return m_noResultsMessage; }

    // Content types of remote files without an extension.
    void requestContentTypeIfNeeded(const FileItem& item);
    // A view is about to show row.
    void rowWillBeShown(int row);
    void resetContentTypeRequests();
    void applyContentTypes(const QHash<QString, QString>& resolved);
    [[nodiscard]] ContentTypeLoader& contentTypeLoader() { return *m_contentTypeLoader; }

    // Outside changes.
    // A change of the watched folder: a live refresh, deferred while an inline rename runs, and repeated
    // once the running listing lands when one runs.
    void folderDidChange();
    void fileSystemDidChange(const Notification& notification);
    void volumeWillUnmount(const QString& volumePath);
    // The inline rename ended; a live refresh that waited for it runs now.
    void inlineRenameDidEnd();
    [[nodiscard]] static QString nearestExistingFolder(const QString& path);
    [[nodiscard]] static std::optional<QString> volumeFormatName(const QString& path);
    [[nodiscard]] static bool isLocalDirectory(const QString& path);

    // Status line, overlay, path control and columns.
    [[nodiscard]] const PaneStatus& status() const { return m_status; }
    void updateStatusBar();
    // A status text of the pane's own work ("Receiving 3 items…"); the next status update replaces it.
    void showStatusText(const QString& text);
    // The message of work the pane runs until it ends ("Compressing “a.txt”… · Esc to cancel"): while set,
    // the status line shows it through reloads, selection changes and free-space updates; the overlay's
    // message and a pull's or push's go before it.
    void setRunningTaskMessage(std::optional<QString> message);
    [[nodiscard]] const std::optional<QString>& runningTaskMessage() const { return m_runningTaskMessage; }
    // A status text about work the pane's files went through elsewhere ("Saved “a.txt” to …" of an edited
    // server file): it stays through the pane's reloads of the shown folder and its free-space updates, and
    // gives way to the overlay's message, the next status text or notice, a selection change and a move to
    // another folder.
    void showStatusNotice(const QString& text);
    [[nodiscard]] QString selectionStatusText() const;
    [[nodiscard]] QString readOnlyExplanation() const;
    [[nodiscard]] const PaneOverlay& overlay() const { return m_overlay; }
    // The overlay hid itself (its OK button); clears the message it showed.
    void overlayDidHide();
    void presentError(const std::exception_ptr& error);
    void showConnecting(const QString& serverName, std::function<void()> cancel);
    void showConnectionFailure(const QString& serverName, const std::exception_ptr& error,
                               std::function<void()> retry);
    [[nodiscard]] const QList<PathComponent>& pathControlItems() const { return m_pathControlItems; }
    void updatePathControl(const QString& folderPath);
    // A click on the path control's item at index.
    void pathControlClicked(int index);
    // The name a tab, the path control and messages show for a folder of the pane: the provider's name at its
    // root, an online account's service for its folder in the desktop's GVfs folder, else the folder's name.
    [[nodiscard]] QString folderName(const QString& path) const;
    [[nodiscard]] QString currentFolderTitle() const;
    [[nodiscard]] QString locationTitle() const;
    [[nodiscard]] bool isColumnHidden(ListColumn column) const;
    void updateColumns();

    // Free space.
    void refreshAvailableSpace();
    // Looks up, off the main thread, the volume whose name the window's title shows (a stalled mount must
    // not freeze the window); tabAppearanceChanged follows a new name.
    void refreshFolderTitle();
    // The name of the local volume holding path, for the window's title. Blocking: resolves the path.
    [[nodiscard]] static QString volumeTitle(const QString& path);
    void availableSpaceTimerDidFire();

    // Browsing actions of the pane's commands.
    // Closes an open search, else stops a running load, else goes one step back in the history.
    void goBack();
    void goForward();
    // Shows the local folder a Go menu item carries (its represented object) and focuses the file view.
    void goToLocation(const Command& command);
    // Asks for a new tab showing the one selected folder.
    void openInNewTab();
    void toggleHiddenFiles();
    // Sorts by the field a menu item carries (its represented object, a raw field name).
    void arrangeBy(const Command& command);
    void showFilter();
    void dismissQuickLookOrFilter();
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] bool isOneFolderSelected() const;

    // Capabilities that the pane's command rules read.
    [[nodiscard]] bool isTaggedItemsRoot() const;
    [[nodiscard]] bool isArchiveProvider() const;
    // A folder search exists (running or finished) and its results are the listing.
    [[nodiscard]] bool isFileSearchRunning() const;
    // The Git state of a listed item, from the pane's Git status; none without a status.
    [[nodiscard]] std::optional<GitFileState> gitFileState(const FileItem& item) const;

    // Git status (PaneControllerGit.cpp). The status of the work tree holding the shown folder of this
    // computer; none outside a work tree, for other providers, and after a refresh during a search.
    [[nodiscard]] const std::optional<GitStatus>& gitStatus() const { return m_gitStatus; }
    // Reads the status again off the main thread (after every applied listing). Leaving the work tree drops
    // the status at once; inside it the old one stays until the new one lands. The pane reads one status at
    // a time: a refresh cancels the running read (killing its git) and starts once that one has ended, so
    // a burst of refreshes costs one read, and a result is applied only to the folder it was read for.
    void refreshGitStatus();
    // The application became active: a pane that holds a status reads it again (a commit made elsewhere).
    void applicationDidBecomeActive();
    // "main ↑2 ↓1", "no branch"; none without a status.
    [[nodiscard]] std::optional<QString> gitBranchButtonTitle() const;
    // "On branch main, 2 commits to push, 1 commit to pull. Changed files are marked."; none without one.
    [[nodiscard]] std::optional<QString> gitStatusSummary() const;
    // The settings store the pane was given (the standard one when none).
    [[nodiscard]] Defaults& defaults() const;
    // A status read is running.
    [[nodiscard]] bool isReadingGitStatus() const { return m_gitStatusTask.has_value(); }
    // The message of the pull or push this pane runs ("Pulling from origin/main…"): while set, the status
    // line shows it alone (no tooltip, no branch capsule) and the pane's Git commands are disabled.
    [[nodiscard]] const std::optional<QString>& runningGitCommandMessage() const
    {
        return m_runningGitCommandMessage;
    }
    void setRunningGitCommandMessage(std::optional<QString> message);
    // Shows an absolute path: selected at once when it lies in the shown folder, else its folder is
    // visited and the path selected once listed.
    void revealPath(const QString& path);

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
    // The Git status changed (the rows were rebuilt, unless an inline rename ran).
    void gitStatusChanged();

private:
    friend class PaneSearchHost;
    struct Presorted;
    struct Listing;

    [[nodiscard]] QObject* paneObject();
    void restoreViewMode(const QString& path);
    [[nodiscard]] FolderViewOptionsStore& viewOptions() const;
    [[nodiscard]] RecentFolderStore& recentFolders() const;

    void applyListing(Listing listing, const NavigationIntent& intent, bool isSynchronizedMove);
    // Puts the listing in the current sort order, unless it is in it already.
    void sortLoadedItems();
    void trimColumnListings();
    // Makes a listing sorted on a worker the pane's own (the kept column listing of the folder too).
    // fromLoadedItems: presorted holds the pane's own listing in a new order (its sources are places in it).
    void adoptSortedItems(Presorted& presorted, bool fromLoadedItems);
    // Lets a listing go; when it held a large folder alone, its pages go back to the system at once, before
    // the listing that replaces it is made (off the main thread: the heaps' walk takes a while).
    static void dropListing(QList<FileItem> listing);
    void reloadRows(const QSet<QString>& pathsToSelect, bool scrollToFirst, const Presorted* presorted);
    // The rows in the new sort order: on a worker for a large folder, applied when it lands.
    void sortRows();
    // Lists the current folder again when it changed while the listing that just landed ran.
    void listChangedFolderAgain();
    void startLoadingIndicator(const QString& path, bool providerChanges);
    void stopLoadingIndicator();
    // The running listing's count, once it has run for a second (ListingCountWatch).
    void showListingCount(const QString& text);
    void showOverlay(PaneOverlay overlay);
    void hideOverlay();
    void clearProgressMessage();
    void updateFolderWatching();
    void updateTaggedItemsSearch();
    void startAvailableSpaceTimer();
    void setGitStatus(std::optional<GitStatus> status);
    void startGitStatusRead();
    // The status line's Git branch capsule, from the status.
    void addGitBranch(PaneStatus& status) const;
    void emptyFilter();
    // The search bar's kind, date and size criteria while they narrow this folder's rows.
    [[nodiscard]] std::optional<FileSearchQuery> criteriaFilter() const;
    void moveFocusToFileView();
    void openFiles(const QList<FileItem>& files);
    void openSelectedFiles(const QList<FileItem>& selected);
    void enterFolder(const QString& path);
    void tableSelectionDidChange();
    // The provider a navigation to folder that changes no provider lists it with.
    [[nodiscard]] FileSystemProviderPtr providerFor(const QString& folder) const;
    [[nodiscard]] FileSortOrder predictedSortOrder(const QString& path, const FileSystemProviderPtr& provider,
                                                   const NavigationIntent& intent) const;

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
    std::unique_ptr<QItemSelectionModel> m_selectionModel;
    // What selectedRows and selectedItems answer until the selection or the rows change.
    struct SelectionCache {
        QList<int> rows;
        QList<FileItem> items;
    };
    mutable std::optional<SelectionCache> m_selectionCache;
    void forgetSelectionCache() { m_selectionCache.reset(); }
    const SelectionCache& selectionCache() const;
    // The listing, in the order of m_loadedItemsOrder; the rows share it when the filter drops nothing.
    QList<FileItem> m_loadedItems;
    struct ItemsOrder {
        FileSortOrder order;
        QHash<QString, qint64> measuredFolderSizes;
        [[nodiscard]] bool holdsFor(const FileSortOrder& other, const QHash<QString, qint64>& sizes) const;
    };
    // None while the listing is search results, kept in the order they came.
    std::optional<ItemsOrder> m_loadedItemsOrder;
    // For each item of m_loadedItems, its place in the provider's listing; empty when that is its own order.
    std::vector<qsizetype> m_listedPositions;
    mutable std::optional<QList<FileItem>> m_loadedItemsAsListed;
    QHash<QString, QList<FileItem>> m_columnListings;
    // When each kept listing was last kept (a counter), for dropping the oldest first.
    QHash<QString, quint64> m_columnListingUses;
    quint64 m_columnListingClock = 0;
    bool m_isReloadingRows = false;
    // Set while the rows are rebuilt only for new badges: same items, same selection, so the status line
    // keeps what it shows (a command's report stays).
    bool m_keepsStatusOnReload = false;
    int m_unhiddenCount = 0;

    FileSortOrder m_sortOrder;
    std::optional<SortDescriptor> m_sortDescriptor;
    bool m_isRestoringSortOrder = false;
    QHash<QString, qint64> m_measuredFolderSizes;
    QString m_filterText;
    QString m_filterQuery;
    std::optional<QSet<QString>> m_pathsToSelectAfterReload;
    std::optional<QString> m_pathToRenameAfterReload;

    std::optional<JobHandle> m_loadTask;
    std::optional<JobHandle> m_sortTask;
    quint64 m_sortGeneration = 0;
    quint64 m_openGeneration = 0;
    quint64 m_loadGeneration = 0;
    QTimer m_loadingIndicatorTimer;
    std::function<void()> m_loadingIndicatorFire;
    std::optional<QString> m_statusNotice;
    std::optional<QString> m_loadingFolderPath;
    // The folder loading belongs to the provider the pane is opening, not to the one it shows.
    bool m_isLoadingOtherProvider = false;
    std::unique_ptr<ListingCountWatch> m_listingCount;
    std::optional<QString> m_connectingServerName;
    std::optional<QString> m_progressStatusMessage;
    PaneOverlay m_overlay;
    PaneStatus m_status;
    QList<PathComponent> m_pathControlItems;
    QSet<ListColumn> m_hiddenColumns;

    std::unique_ptr<FolderWatcher> m_folderWatcher;
    std::unique_ptr<TaggedItemsSearch> m_taggedItemsSearch;
    QString m_taggedItemsTagName;
    bool m_hasDeferredLiveRefresh = false;
    // The watched folder that changed while a listing ran.
    std::optional<QString> m_changedWhileLoading;
    std::unique_ptr<ContentTypeLoader> m_contentTypeLoader;

    std::optional<qint64> m_availableSpaceInBytes;
    bool m_isReadOnly = false;
    std::optional<QString> m_readOnlyFormatName;
    std::optional<JobHandle> m_availableSpaceTask;
    quint64 m_availableSpaceGeneration = 0;
    quint64 m_folderTitleGeneration = 0;
    QString m_volumeTitle;
    QTimer m_availableSpaceTimer;
    std::optional<GitStatus> m_gitStatus;
    std::optional<JobHandle> m_gitStatusTask;
    quint64 m_gitStatusGeneration = 0;
    // A refresh came while a read was ending; it starts when that one has.
    bool m_hasPendingGitRefresh = false;
    std::optional<QString> m_runningGitCommandMessage;
    std::optional<QString> m_runningTaskMessage;
    QList<QMetaObject::Connection> m_observers;

    // The host goes after the search that holds it.
    std::unique_ptr<PaneSearchHost> m_searchHost;
    std::unique_ptr<PaneSearch> m_search;
    std::optional<QString> m_noResultsMessage;
    SearchResultsOrder m_searchResultsOrder;
};

} // namespace Pallesk

Q_DECLARE_METATYPE(std::exception_ptr)
