/*
 * Runs one file pane: it owns the rows, selection, history and the helpers around them, and takes
 * a folder change from request to screen. navigate() picks the provider and starts a listing job;
 * when the job lands, applyListing() moves history and provider, restores the folder's settings
 * and calls reloadRows(), which builds the rows and the selection. Filter, sort and hidden-file
 * changes go through reloadRows() too, without a new listing. start() makes the first navigation,
 * and after tearDown() requests and late results are ignored.
 */
#include "PaneController.h"

#include "ContentTypeLoader.h"
#include "Defaults.h"
#include "FileListModel.h"
#include "FolderIndex.h"
#include "FolderViewOptionsStore.h"
#include "LocalFileSystemProvider.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PaneFolderNames.h"
#include "PaneFolderWatching.h"
#include "PaneGitStatus.h"
#include "PaneItemOpening.h"
#include "PaneSearch.h"
#include "PaneSearchHost.h"
#include "PaneSorting.h"
#include "ProcessMemory.h"
#include "ProviderPath.h"
#include "RecentFolderStore.h"
#include "SharedFolderIndex.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include <algorithm>

namespace Pallesk {

namespace {

const QString showsHiddenFilesKey = QStringLiteral("ShowsHiddenFiles");

} // namespace

// Shows nothing yet: the folder is first listed by start(). The helpers receive the pane while it
// is still being built, so their constructors must not rely on members declared after them.
PaneController::PaneController(FileSystemProviderPtr provider, const QString& path, FileViewMode viewMode,
                               Services services, QObject* parent)
    : QObject(parent), m_services(services), m_provider(std::move(provider)),
      m_history(ProviderPath::normalize(path)), m_viewMode(viewMode),
      m_model(std::make_unique<FileListModel>(m_fileTypeResolver)),
      m_selection(std::make_unique<PaneSelection>(*m_model)),
      m_statusLine(std::make_unique<PaneStatusLine>(*this)),
      m_gitStatus(std::make_unique<PaneGitStatus>(*this)),
      m_listing(std::make_unique<PaneListing>(
          *this, [this](const QString& text) { m_statusLine->showListingCount(text); })),
      m_sorting(std::make_unique<PaneSorting>(*this)), m_filter(std::make_unique<PaneFilter>(*this)),
      m_folderWatching(std::make_unique<PaneFolderWatching>(*this)),
      m_folderNames(std::make_unique<PaneFolderNames>(*this)),
      m_itemOpening(std::make_unique<PaneItemOpening>(*this)),
      m_browsing(std::make_unique<PaneBrowsing>(*this))
{
    m_showsHiddenFiles = defaults().boolean(showsHiddenFilesKey).value_or(false);
    m_hiddenColumns = {ListColumn::location, ListColumn::status};
    // resetRows() and selectPaths() change the selection in the middle of a reload. Those signals
    // are dropped here, and reloadRows() emits selectionChanged itself once the rows are complete.
    connect(&selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_isReloadingRows)
            tableSelectionDidChange();
    });
    // The id is asked for through a function, so that it follows the pane when the provider
    // changes.
    m_contentTypeLoader = std::make_unique<ContentTypeLoader>(
        [this] { return m_provider->id(); },
        [this](const QHash<QString, QString>& resolved) { applyContentTypes(resolved); });
    // The host comes before the search, which is built on a reference to it.
    m_searchHost = std::make_unique<PaneSearchHost>(*this);
    m_search = std::make_unique<PaneSearch>(*m_searchHost, defaults());
    m_searchHost->onUserChange = [this] { m_search->searchCriteriaDidChange(); };
    m_model->locationText = [this](const FileItem& item) { return m_search->searchResultLocation(item); };
    updateStatusBar();
}

// Defined here, where the helper types are complete; the unique_ptr members cannot delete them
// from the header's forward declarations.
PaneController::~PaneController() = default;

Defaults& PaneController::defaults() const
{
    return m_services.defaults ? *m_services.defaults : Defaults::standard();
}

FolderViewOptionsStore& PaneController::viewOptions() const
{
    return m_services.viewOptions ? *m_services.viewOptions : FolderViewOptionsStore::shared();
}

RecentFolderStore& PaneController::recentFolders() const
{
    return m_services.recentFolders ? *m_services.recentFolders : RecentFolderStore::shared();
}

QObject* PaneController::paneObject()
{
    return notificationObject ? notificationObject : this;
}

QList<FileItem> PaneController::decoratedListing(QList<FileItem> items, const QString& folder) const
{
    // The hooks form a chain: each receives the items the one before it returned.
    for (const auto& decorate : listingDecorators.hooks())
        items = decorate(std::move(items), folder);
    return items;
}

// State

void PaneController::setViewMode(FileViewMode mode)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Storing comes first: choosing the mode already shown still remembers it for the folder.
    if (mode != FileViewMode::columns)
        viewOptions().setViewMode(currentPath(), m_provider->id(), mode);
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    NotificationCenter::shared().post(Notifications::paneViewModeDidChange, paneObject());
    Q_EMIT viewModeChanged();
}

// Sets this pane's flag without storing it or emitting hiddenFilesChanged, unlike
// toggleHiddenFiles(). Before start() there are no rows to rebuild, so the flag alone changes.
void PaneController::setShowsHiddenFiles(bool showsHiddenFiles)
{
    if (m_showsHiddenFiles == showsHiddenFiles)
        return;
    m_showsHiddenFiles = showsHiddenFiles;
    if (m_hasStarted)
        reloadItems(selectedPaths(), false);
}

void PaneController::toggleHiddenFiles()
{
    m_showsHiddenFiles = !m_showsHiddenFiles;
    // The stored value is the one the constructor reads, so panes created later start with this
    // choice.
    defaults().setBoolean(showsHiddenFilesKey, m_showsHiddenFiles);
    reloadItems(selectedPaths(), true);
    Q_EMIT hiddenFilesChanged();
}

void PaneController::setMeasuredFolderSizes(const QHash<QString, qint64>& sizes)
{
    if (sizes == m_measuredFolderSizes)
        return;
    m_measuredFolderSizes = sizes;
    m_model->setMeasuredFolderSizes(sizes);
    // Just a sort by size can put the rows in another order; otherwise handing the model the new
    // sizes is enough.
    if (sortOrder().field == FileSortField::size)
        reloadItems(selectedPaths(), false);
}

// Rows and selection

const QList<FileItem>& PaneController::items() const
{
    return m_model->items();
}

// Takes the names from the whole listing, not from the rows, so a name held by a hidden or
// filtered-out item is included.
QSet<QString> PaneController::loadedItemNames() const
{
    QSet<QString> names;
    for (const auto& item : m_listing->items())
        names.insert(item.name);
    return names;
}

QList<FileItem> PaneController::visibleItems() const
{
    return filteredRows(m_listing->items());
}

QList<FileItem> PaneController::filteredRows(const QList<FileItem>& items) const
{
    QList<FileItem> rows = PaneListing::filterVisible(items, m_showsHiddenFiles, filterText());
    if (const auto criteria = criteriaFilter()) {
        // Read once, so that the items are all judged against the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        rows.removeIf([&](const FileItem& item) { return !criteria->matches(item, now); });
    }
    return rows;
}

void PaneController::setArrivingPlaceholders(QList<FileItem> placeholders)
{
    if (placeholders == m_arrivingPlaceholders)
        return;
    m_arrivingPlaceholders = std::move(placeholders);
    // Rows of another folder (the pane has moved on and not reset them yet) take none: the reset brings
    // the new folder's.
    if (m_rowsFolder != currentPath())
        return;
    m_model->setArrivingPlaceholders(shownArrivingPlaceholders());
}

// Search results mix folders and take no placeholders. Elsewhere just direct children count: with
// /a shown, /a/x is kept and /a/b/y is not. They pass the same filters as real rows.
QList<FileItem> PaneController::shownArrivingPlaceholders() const
{
    if (m_arrivingPlaceholders.isEmpty() || isShowingSearchResults())
        return {};
    QList<FileItem> inFolder;
    for (const FileItem& placeholder : m_arrivingPlaceholders) {
        if (ProviderPath::parent(placeholder.path) == currentPath())
            inFolder.append(placeholder);
    }
    return filteredRows(inFolder);
}

void PaneController::reloadItems(const QSet<QString>& pathsToSelect, bool scrollToFirst)
{
    reloadRows(pathsToSelect, scrollToFirst, nullptr);
}

void PaneController::reloadBadges()
{
    // Makes reloadRows() leave the status line alone; the former value returns when this function
    // ends.
    const QScopedValueRollback keepStatus(m_keepsStatusOnReload, true);
    reloadRows(selectedPaths(), false, nullptr);
}

void PaneController::reloadRows(const QSet<QString>& pathsToSelect, bool scrollToFirst,
                                const PaneListing::Presorted* presorted)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    m_listing->supersedeSort();
    const FileSortOrder& order = sortOrder();
    // The job sorted its rows for the state navigate() expected. If hidden files, filter text,
    // order or folder sizes changed during the load, those rows are wrong and are built again
    // below. Criteria are not part of the plan, so having any rules the presorted rows out.
    const bool presortedHolds = presorted && presorted->showsHiddenFiles == m_showsHiddenFiles &&
                                presorted->filterText == filterText() && presorted->order == order &&
                                presorted->measuredFolderSizes == m_measuredFolderSizes && !criteriaFilter();
    QList<FileItem> rows;
    if (isFileSearchRunning()) {
        // Search results grow batch by batch: only the new ones are sorted into the rows.
        rows = m_searchResultsOrder.update(visibleItems(), order, m_measuredFolderSizes);
    } else if (presortedHolds) {
        // Forgets the rows of an earlier search, so that the next one does not build on them.
        m_searchResultsOrder.clear();
        rows = presorted->rows;
    } else {
        m_searchResultsOrder.clear();
        // Sorts the listing itself, and visibleItems() then reads it in that order, so the sort
        // has to come first.
        m_listing->sortInto(order, m_measuredFolderSizes, currentPath());
        rows = visibleItems();
    }
    const auto& loaded = m_listing->items();
    // Counts what the hidden-file setting lets through, whatever the filter says: of 10 loaded
    // items with 3 hidden it gives 7, or 10 when hidden files are shown.
    m_unhiddenCount = int(std::count_if(loaded.cbegin(), loaded.cend(), [this](const FileItem& item) {
        return m_showsHiddenFiles || !item.isHidden;
    }));

    m_isReloadingRows = true;
    // Records which folder the rows belong to, so that setArrivingPlaceholders() can tell when the
    // pane has moved on but the rows have not.
    m_rowsFolder = currentPath();
    m_model->resetRows(std::move(rows), shownArrivingPlaceholders());
    const auto firstSelected = m_selection->selectPaths(pathsToSelect);
    m_isReloadingRows = false;

    // Asked for after the reset, because the row number refers to the new rows.
    if (scrollToFirst && firstSelected)
        Q_EMIT scrollToRowRequested(*firstSelected);
    if (!m_keepsStatusOnReload)
        updateStatusBar();
    Q_EMIT selectionChanged();
}

// Passes on the listing together with the folders that columns show now: the levels above, the
// folder itself and a single selected folder, whose contents fill the next column. At /a/b with
// the folder c selected these include /a, /a/b and /a/b/c.
void PaneController::keepColumnListing(const QString& folder, const QList<FileItem>& listing)
{
    QSet<QString> shown;
    for (const QString& level : pathComponents(currentPath()))
        shown.insert(level);
    shown.insert(currentPath());
    if (const QList<FileItem> selected = selectedItems(); selected.size() == 1 && selected.first().isFolder())
        shown.insert(selected.first().path);
    m_listing->keepColumnListing(folder, listing, shown);
}

void PaneController::selectItem(const QString& path)
{
    // A path without a row, such as a filtered-out item, leaves the selection as it is.
    const auto row = m_model->rowOfPath(path);
    if (!row)
        return;
    selectRows({*row});
    Q_EMIT scrollToRowRequested(*row);
}

void PaneController::tableSelectionDidChange()
{
    m_statusLine->clearNotice();
    updateStatusBar();
    Q_EMIT selectionChanged();
}

// Life cycle

void PaneController::start()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Runs once at most; a pane torn down before it started stays closed.
    if (m_hasStarted || m_isTornDown)
        return;
    m_hasStarted = true;
    m_folderWatching->start();
    // The first navigation is a reload of the current folder, for which applyListing() restores no
    // settings. The folder's sort order therefore has to be read here, while the view mode stays
    // the one given to the constructor.
    m_sorting->restore(currentPath());
    // A reload adds no history entry; the constructor has already begun the history with this
    // folder.
    navigate(currentPath(), NavigationIntent::reload());
    m_statusLine->startAvailableSpaceTimer();
}

void PaneController::tearDown()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    m_search->stopFileSearch();
    m_folderWatching->stop();
    m_listing->stop();
    m_statusLine->stop();
    if (cancelPaneTask)
        cancelPaneTask();
    m_contentTypeLoader->reset();
    // The preview window is shared by every pane: a tab that closes closes it when it is open.
    if (closeQuickLook)
        closeQuickLook();
    m_gitStatus->stop();
    // From here on start(), navigate() and a listing that still lands return at once.
    m_isTornDown = true;
}

// Navigation

void PaneController::navigate(const QString& path, const NavigationIntent& intent, bool isSynchronizedMove,
                              ErrorAction onError)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_isTornDown)
        return;
    const QString folder = ProviderPath::normalize(path);
    // An open intent brings its own provider; for the others the folder decides. A null provider
    // ends the call before any hook runs or the search closes.
    const FileSystemProviderPtr target =
        intent.kind() == NavigationIntent::Kind::open ? intent.provider() : providerFor(folder);
    if (!target)
        return;
    if (!intent.isRefresh() && onNavigationStart)
        onNavigationStart();
    // The hook gets the folder and the intent, enough to navigate again after reconnecting.
    // Answering true takes over the request; false lets the listing go ahead on the ended
    // connection.
    if (target->hasEndedConnection() && reconnectEndedConnection &&
        reconnectEndedConnection(target, folder, intent))
        return;

    // While a search shows its results, a reload or live refresh only reads them again.
    if (intent.isRefresh() && isFileSearchRunning()) {
        m_search->refreshResults();
        return;
    }
    // Going anywhere else closes the search.
    if (!intent.isRefresh() && isSearchBarVisible()) {
        m_filter->empty();
        // Asked again because emptying the filter can itself close the bar; what follows is for a
        // bar that is still open.
        if (isSearchBarVisible()) {
            m_search->stopFileSearch();
            m_filter->setText({});
            m_searchHost->setBarShown(false);
        }
    }

    // The listing under way replaces the folder's kept one: a large folder is not held twice meanwhile.
    QList<FileItem> replaced;
    // Kept listings belong to the present provider. The same path on another provider is a
    // different folder, so nothing is taken for it.
    if (target == m_provider)
        replaced = m_listing->takeColumnListing(folder);
    m_statusLine->stopLoadingIndicator();
    if (!intent.isRefresh())
        m_statusLine->startLoadingIndicator(folder, target->id() != m_provider->id());
    // Compares the objects, not the ids as the indicator does: a tag's provider and this
    // computer's share an id but count as different here.
    m_isLoadingOtherProvider = target != m_provider;
    // Describes the state expected when the listing lands, so the job can sort for it. Going
    // elsewhere empties the filter in applyListing(), so the plan carries no text; a refresh keeps
    // the filter and plans with its present text.
    PaneListing::Presorted plan{m_showsHiddenFiles,
                                intent.isRefresh() ? filterText() : QString(),
                                m_sorting->predicted(folder, target, intent),
                                m_measuredFolderSizes,
                                {},
                                {},
                                {}};
    m_listing->load(target, folder, std::move(plan), std::move(replaced),
                    [this, intent, isSynchronizedMove,
                     onError = std::move(onError)](JobResult<PaneListing::Listing>& result) {
                        // The job can finish after the tab has closed, when the helpers are
                        // already stopped.
                        if (m_isTornDown)
                            return;
                        m_statusLine->stopLoadingIndicator();
                        if (result.hasValue()) {
                            applyListing(std::move(result.get()), intent, isSynchronizedMove);
                            ProcessMemory::releaseFreedMemory();
                        } else if (onError)
                            onError(result.error());
                        else
                            presentError(result.error());
                        // Told of failures as well as successes, and after the new folder has been
                        // applied.
                        m_folderWatching->listingDidLand();
                    });
}

FileSystemProviderPtr PaneController::providerFor(const QString& folder) const
{
    // A tag's provider answers for its own folder only: any other folder, reached in the same tab, is one of
    // this computer and shows with its provider (its path bar, search scopes, Git status, visits), and
    // going back to the tag's folder shows the tag again.
    if (const auto* tagged = dynamic_cast<const TaggedItemsProvider*>(m_provider.get());
        tagged && folder != taggedItemsRootPath)
        return tagged->localProvider();
    // Going back to the tag's folder finds the remembered provider here. The id check keeps it
    // from answering once the pane shows some other provider.
    if (m_taggedItemsHistoryProvider && folder == taggedItemsRootPath &&
        m_taggedItemsHistoryProvider->id() == m_provider->id())
        return m_taggedItemsHistoryProvider;
    return m_provider;
}

// A visit keeps the history, which works while the provider is local. From a server the provider
// has to be replaced, and that begins a new history.
void PaneController::openLocalFolder(const QString& path)
{
    if (m_provider->isLocal())
        navigate(path, NavigationIntent::visit());
    else
        navigate(path, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
}

void PaneController::adoptReconnectedProvider(const FileSystemProviderPtr& provider)
{
    // A reconnection may finish after the pane has gone elsewhere; a provider with another id is
    // ignored then.
    if (provider && provider->id() == m_provider->id())
        m_provider = provider;
}

void PaneController::openLocation(const FileSystemProviderPtr& provider, const QString& path)
{
    navigate(path, NavigationIntent::open(provider));
}

void PaneController::cancelLoading()
{
    // History and provider have not moved yet, so putting the path control and status line back on
    // the current folder is enough.
    m_listing->cancelLoad();
    m_statusLine->stopLoadingIndicator();
    m_folderNames->updatePathControl(currentPath());
    updateStatusBar();
}

QStringList PaneController::pathComponents(const QString& path) const
{
    const QStringList ancestors = ProviderPath::ancestorPaths(path);
    const QString root = m_provider->rootPath();
    if (root == u"/")
        return ancestors;
    QStringList components;
    for (const auto& ancestor : ancestors) {
        // With the root /srv/data, the path /srv/data/a keeps /srv/data and drops /srv. The added
        // slash prevents a sibling such as /srv/database from passing as a folder below the root.
        if (ancestor == root || ancestor.startsWith(root + u'/'))
            components.append(ancestor);
    }
    return components;
}

void PaneController::applyListing(PaneListing::Listing listing, const NavigationIntent& intent,
                                  bool isSynchronizedMove)
{
    // Read before the history moves; from the switch on, currentPath() is used as the new folder.
    const QString previous = currentPath();
    // Refers into listing, so path must not be moved out of it while this function runs.
    const QString& path = listing.path;
    const auto kind = intent.kind();
    if (!(intent.isRefresh() && path == previous))
        m_statusLine->clearNotice();

    // A history move selects the folder just left: from /a/b up to /a, b is selected. Going down
    // into a folder, the old path has no row there and nothing is selected. A refresh keeps the
    // selection.
    QSet<QString> toSelect;
    if (intent.isHistoryMove())
        toSelect = {previous};
    else if (intent.isRefresh())
        toSelect = selectedPaths();
    // A request made beforehand wins over the choice above, and taking it out makes it count for
    // one listing.
    if (m_pathsToSelectAfterReload)
        toSelect = *std::exchange(m_pathsToSelectAfterReload, std::nullopt);

    // Between a tag's folder and this computer's folders of the same history the provider changes, its
    // identity (this computer's) does not.
    if (kind != NavigationIntent::Kind::open && listing.provider && listing.provider != m_provider &&
        listing.provider->id() == m_provider->id())
        m_provider = listing.provider;
    // The history moves here and not in navigate(), so a folder that could not be listed leaves no
    // trace in it.
    switch (kind) {
    case NavigationIntent::Kind::visit:
        m_history.visit(path);
        break;
    case NavigationIntent::Kind::back:
        m_history.goBack();
        break;
    case NavigationIntent::Kind::forward:
        m_history.goForward();
        break;
    case NavigationIntent::Kind::reload:
        // A reload reads the other columns anew too, whereas a live refresh keeps their listings.
        m_listing->forgetColumnListings();
        break;
    case NavigationIntent::Kind::liveRefresh:
        break;
    case NavigationIntent::Kind::open:
        // The kept listings are found by path and would pass for folders of the new provider.
        m_listing->forgetColumnListings();
        m_provider = listing.provider;
        m_history = NavigationHistory(path);
        m_statusLine->forgetVolume();
        break;
    }

    // Remembered so that providerFor() can return to the tag after visits to ordinary folders.
    // Opening another provider starts a history without the tag's folder, so the memory goes with
    // it.
    if (dynamic_cast<const TaggedItemsProvider*>(m_provider.get()))
        m_taggedItemsHistoryProvider = m_provider;
    else if (kind == NavigationIntent::Kind::open)
        m_taggedItemsHistoryProvider.reset();

    if (!intent.isRefresh())
        m_filter->empty();
    // Must precede reloadRows(), which compares the restored order with the one the job sorted by.
    if (!intent.isRefresh() || path != previous) {
        m_sorting->restore(path);
        restoreViewMode(path);
    }
    if (!listingDecorators.isEmpty()) {
        // Both lists need the hooks: items becomes the pane's listing, and rows may go to the
        // model as they are.
        listing.presorted.items = decoratedListing(std::move(listing.presorted.items), path);
        listing.presorted.rows = decoratedListing(std::move(listing.presorted.rows), path);
    }
    // Comes before keepColumnListing(), which is given the adopted items. presorted is not moved
    // from, as reloadRows() still reads it below.
    m_listing->adopt(listing.presorted, false, currentPath());
    keepColumnListing(path, m_listing->items());
    m_contentTypeLoader->reset();
    m_folderNames->updatePathControl(currentPath());
    // May change the sort order when the new folder has no status column; reloadRows() then finds
    // the presorted rows out of date and sorts again.
    updateColumns();
    m_folderWatching->update();
    m_statusLine->refreshAvailableSpace();
    m_folderNames->refreshFolderTitle();

    const bool movedOn = !(intent.isRefresh() && path == previous);
    // A new pane's first listing (the launch's tabs, a folder opened in a new tab) shows a folder too.
    const bool isFirstListing = !std::exchange(m_hasShownListing, true);
    if (movedOn)
        Q_EMIT locationChanged();
    if ((movedOn || isFirstListing) && dynamic_cast<const LocalFileSystemProvider*>(m_provider.get()))
        recentFolders().recordVisit(currentPath());
    // A move made to follow another is not announced, so that panes moving together do not answer
    // one another endlessly. Opening a provider and refreshing are not announced either.
    if (intent.isHistoryMove() && !isSynchronizedMove && path != previous)
        Q_EMIT browsed(previous, path);
    // A live refresh comes without the user asking, so it leaves the scroll position alone.
    reloadRows(toSelect, kind != NavigationIntent::Kind::liveRefresh, &listing.presorted);
    // Sent after the reload, when the item to rename has its row.
    if (auto rename = std::exchange(m_pathToRenameAfterReload, std::nullopt))
        Q_EMIT renameRequested(*rename);
    m_gitStatus->refresh();
}

void PaneController::restoreViewMode(const QString& path)
{
    // Columns stays as the user moves between folders; setViewMode() does not store it for a
    // folder either.
    if (m_viewMode == FileViewMode::columns)
        return;
    const auto entry = viewOptions().entry(path, m_provider->id());
    // A folder with no stored mode takes over the one in use.
    if (!entry || !entry->viewMode || *entry->viewMode == m_viewMode)
        return;
    m_viewMode = *entry->viewMode;
    NotificationCenter::shared().post(Notifications::paneViewModeDidChange, paneObject());
    Q_EMIT viewModeChanged();
}

// Search

bool PaneController::isSearchBarVisible() const
{
    return m_searchHost->isBarShown();
}

bool PaneController::isFileSearchRunning() const
{
    return m_search->fileSearch() != nullptr;
}

bool PaneController::isShowingSearchResults() const
{
    return isTaggedItemsRoot() || isFileSearchRunning();
}

const std::optional<QString>& PaneController::noResultsMessage() const
{
    return m_searchHost->noResultsMessage();
}

// Content types

void PaneController::requestContentTypeIfNeeded(const FileItem& item)
{
    // Asks a server just for files whose name tells nothing: README is looked up, notes.txt is
    // not, nor is an item whose type is already known.
    if (m_provider->isLocal() || item.isFolder() || !item.pathExtension().isEmpty() || item.contentType)
        return;
    m_contentTypeLoader->request(m_provider, item.path);
}

void PaneController::rowWillBeShown(int row)
{
    // The view may name a row that a reset has since removed.
    if (row >= 0 && row < m_model->items().size())
        requestContentTypeIfNeeded(m_model->item(row));
}

void PaneController::applyContentTypes(const QHash<QString, QString>& resolved)
{
    if (resolved.isEmpty())
        return;
    // The selected items may share the rows' list, which changes in place.
    m_selection->forgetItems();
    Q_EMIT rowsReplaced(m_listing->applyContentTypes(resolved, *m_model, currentPath()));
}

// Outside changes

FileSystemProviderPtr PaneController::taggedItemsProvider(const FileTag& tag)
{
    auto* index = SharedFolderIndex::get();
    // Without an index there is no provider; navigate() ignores an open intent that carries null.
    if (!index)
        return nullptr;
    return std::make_shared<TaggedItemsProvider>(tag, LocalFileSystemProvider::thisComputer(),
                                                 index->contents());
}

// Status line and columns

void PaneController::presentError(const std::exception_ptr& error)
{
    // A cancelled job is no failure and shows nothing.
    if (!error || isCancellation(error))
        return;
    // A pane without a window has nowhere to present the error, so it goes to the status line.
    if (hasWindow && hasWindow()) {
        Q_EMIT errorPresented(error);
        return;
    }
    m_statusLine->showError(error);
}

void PaneController::updateColumns()
{
    const ListColumnTitles titles = m_provider->listColumnTitles(currentPath());
    m_model->setColumnTitles(titles.date, titles.status.value_or(QString()));
    // Built anew from the folder each time: the location column appears among search results or
    // tagged items, the status column where the provider gives it a title.
    QSet<ListColumn> hidden;
    if (!isShowingSearchResults())
        hidden.insert(ListColumn::location);
    if (!titles.status)
        hidden.insert(ListColumn::status);
    m_hiddenColumns = hidden;
    // Otherwise the rows would stay sorted by a column that is no longer there.
    if (!titles.status && sortOrder().field == FileSortField::status)
        applySortOrder(FileSortOrder::standard());
    Q_EMIT columnsChanged();
}

// Capabilities

bool PaneController::isTaggedItemsRoot() const
{
    // The path alone does not decide, as another provider could be showing it.
    return currentPath() == taggedItemsRootPath &&
           dynamic_cast<const TaggedItemsProvider*>(m_provider.get()) != nullptr;
}

} // namespace Pallesk
