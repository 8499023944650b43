#include "PaneController.h"

#include "ArchiveModules.h"
#include "ContentTypeLoader.h"
#include "Defaults.h"
#include "DesktopApplications.h"
#include "FileListModel.h"
#include "FileSystemChange.h"
#include "FolderIndex.h"
#include "FolderViewOptionsStore.h"
#include "FolderWatcher.h"
#include "ListingCountWatch.h"
#include "LocalFileSystemProvider.h"
#include "LocalPath.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "PaneSearch.h"
#include "PaneSearchHost.h"
#include "ProcessMemory.h"
#include "ProviderPath.h"
#include "RecentFolderStore.h"
#include "SelectionRanges.h"
#include "SharedFolderIndex.h"
#include "TaggedItemsSearch.h"
#include "TextMatching.h"

#include <QDateTime>
#include <QDir>
#include <QItemSelectionModel>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace Pallesk {

namespace {

const QString showsHiddenFilesKey = QStringLiteral("ShowsHiddenFiles");
// The userInfo key of "Pallesk.VolumeWillUnmount" that holds the volume's path.
const QString volumePathKey = QStringLiteral("path");

// The rows of a listing before sorting: hidden items dropped unless shown, then the name filter.
bool hasHiddenItem(const QList<FileItem>& items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const FileItem& item) { return item.isHidden; });
}

// Shares the listing itself when nothing is dropped (a large folder is not copied for nothing).
QList<FileItem> filterVisible(const QList<FileItem>& loaded, bool showsHiddenFiles, const QString& filterText)
{
    if (filterText.isEmpty() && (showsHiddenFiles || !hasHiddenItem(loaded)))
        return loaded;
    QList<FileItem> visible;
    visible.reserve(loaded.size());
    const QString foldedFilter = TextMatching::folded(filterText);
    for (const auto& item : loaded) {
        if (!showsHiddenFiles && item.isHidden)
            continue;
        if (!filterText.isEmpty() && !TextMatching::folded(item.shownName()).contains(foldedFilter))
            continue;
        visible.append(item);
    }
    return visible;
}

QString homePath()
{
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QDir::homePath() : LocalPath::fromBytes(home);
}

} // namespace

// A listing sorted off the main thread with the settings the pane is expected to have when it arrives, and
// its rows; used as they are when those settings still hold. The rows share the sorted listing when the
// filter drops nothing, so a large folder is held once.
struct PaneController::Presorted {
    bool showsHiddenFiles = false;
    QString filterText;
    FileSortOrder order;
    QHash<QString, qint64> measuredFolderSizes;
    QList<FileItem> items;
    // Where each of items was in the list sorted.
    std::vector<qsizetype> sources;
    QList<FileItem> rows;

    // Sorts the listing and picks the rows from it (a stable sort gives the order of sorting the rows alone).
    void sortAndFilter(QList<FileItem> listing)
    {
        items = order.sort(std::move(listing), measuredFolderSizes, sources);
        rows = filterVisible(items, showsHiddenFiles, filterText);
    }
};

struct PaneController::Listing {
    FileSystemProviderPtr provider;
    QString path;
    // The pane's listing that a new order was made from (none for a new listing).
    QList<FileItem> loaded;
    Presorted presorted;
};

PaneController::PaneController(FileSystemProviderPtr provider, const QString& path, FileViewMode viewMode,
                               Services services, QObject* parent)
    : QObject(parent), m_services(services), m_provider(std::move(provider)),
      m_history(ProviderPath::normalize(path)), m_viewMode(viewMode),
      m_model(std::make_unique<FileListModel>(m_fileTypeResolver)),
      m_selectionModel(std::make_unique<QItemSelectionModel>(m_model.get()))
{
    m_showsHiddenFiles = defaults().boolean(showsHiddenFilesKey).value_or(false);
    m_hiddenColumns = {ListColumn::location, ListColumn::status};
    connect(m_selectionModel.get(), &QItemSelectionModel::selectionChanged, this, [this] {
        forgetSelectionCache();
        if (!m_isReloadingRows)
            tableSelectionDidChange();
    });
    // The selected items are the rows' items: a change of the rows is a change of them.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { forgetSelectionCache(); });
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, [this] { forgetSelectionCache(); });
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, [this] { forgetSelectionCache(); });
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, [this] { forgetSelectionCache(); });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, [this] { forgetSelectionCache(); });
    m_loadingIndicatorTimer.setSingleShot(true);
    m_loadingIndicatorTimer.setInterval(loadingIndicatorDelayMilliseconds);
    connect(&m_loadingIndicatorTimer, &QTimer::timeout, this, [this] {
        if (auto fire = std::exchange(m_loadingIndicatorFire, {}))
            fire();
    });
    m_listingCount =
        std::make_unique<ListingCountWatch>([this](const QString& text) { showListingCount(text); });
    m_availableSpaceTimer.setInterval(availableSpaceIntervalMilliseconds);
    m_availableSpaceTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_availableSpaceTimer, &QTimer::timeout, this, &PaneController::availableSpaceTimerDidFire);
    m_contentTypeLoader = std::make_unique<ContentTypeLoader>(
        [this] { return m_provider->id(); },
        [this](const QHash<QString, QString>& resolved) { applyContentTypes(resolved); });
    m_searchHost = std::make_unique<PaneSearchHost>(*this);
    m_search = std::make_unique<PaneSearch>(*m_searchHost, defaults());
    m_searchHost->onUserChange = [this] { m_search->searchCriteriaDidChange(); };
    m_model->locationText = [this](const FileItem& item) { return m_search->searchResultLocation(item); };
    updateStatusBar();
}

PaneController::~PaneController()
{
    for (const auto& observer : std::as_const(m_observers))
        disconnect(observer);
}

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

void PaneController::setShowsHiddenFiles(bool showsHiddenFiles)
{
    if (m_showsHiddenFiles == showsHiddenFiles)
        return;
    m_showsHiddenFiles = showsHiddenFiles;
    if (m_hasStarted)
        reloadItems(selectedPaths(), false);
}

void PaneController::setMeasuredFolderSizes(const QHash<QString, qint64>& sizes)
{
    if (sizes == m_measuredFolderSizes)
        return;
    m_measuredFolderSizes = sizes;
    m_model->setMeasuredFolderSizes(sizes);
    if (m_sortOrder.field == FileSortField::size)
        reloadItems(selectedPaths(), false);
}

// Rows and selection

const QList<FileItem>& PaneController::items() const
{
    return m_model->items();
}

const PaneController::SelectionCache& PaneController::selectionCache() const
{
    if (!m_selectionCache) {
        SelectionCache cache;
        cache.rows = SelectionRanges::rows(m_selectionModel->selection());
        const auto& shown = m_model->items();
        cache.rows.removeIf([&](int row) { return row >= shown.size(); });
        // Every row selected: the items are the rows' own list, shared rather than copied.
        if (cache.rows.size() == shown.size()) {
            cache.items = shown;
        } else {
            cache.items.reserve(cache.rows.size());
            for (const int row : std::as_const(cache.rows))
                cache.items.append(shown.at(row));
        }
        m_selectionCache = std::move(cache);
    }
    return *m_selectionCache;
}

const QList<int>& PaneController::selectedRows() const
{
    return selectionCache().rows;
}

const QList<FileItem>& PaneController::selectedItems() const
{
    return selectionCache().items;
}

qsizetype PaneController::selectedCount() const
{
    if (m_selectionCache)
        return m_selectionCache->rows.size();
    return std::min<qsizetype>(SelectionRanges::rowCount(m_selectionModel->selection()), m_model->rowCount());
}

QSet<QString> PaneController::selectedPaths() const
{
    QSet<QString> paths;
    const auto& selected = selectedItems();
    paths.reserve(selected.size());
    for (const auto& item : selected)
        paths.insert(item.path);
    return paths;
}

QSet<QString> PaneController::loadedItemNames() const
{
    QSet<QString> names;
    for (const auto& item : m_loadedItems)
        names.insert(item.name);
    return names;
}

QList<FileItem> PaneController::unhiddenItems() const
{
    return filterVisible(m_loadedItems, m_showsHiddenFiles, QString());
}

QList<FileItem> PaneController::visibleItems() const
{
    QList<FileItem> visible = filterVisible(m_loadedItems, m_showsHiddenFiles, m_filterText);
    if (const auto criteria = criteriaFilter()) {
        const QDateTime now = QDateTime::currentDateTime();
        visible.removeIf([&](const FileItem& item) { return !criteria->matches(item, now); });
    }
    return visible;
}

std::optional<FileSearchQuery> PaneController::criteriaFilter() const
{
    if (!m_searchHost->isBarShown() || m_searchHost->barScope() != PaneSearch::Scope::thisFolder ||
        !m_searchHost->barHasFilters())
        return std::nullopt;
    FileSearchQuery criteria = m_searchHost->barCriteria();
    criteria.text.clear();
    return criteria;
}

void PaneController::reloadItems(const QSet<QString>& pathsToSelect, bool scrollToFirst)
{
    reloadRows(pathsToSelect, scrollToFirst, nullptr);
}

void PaneController::reloadRows(const QSet<QString>& pathsToSelect, bool scrollToFirst,
                                const Presorted* presorted)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    // Rows rebuilt here are in the current order: a sort still running on a worker has nothing to add.
    ++m_sortGeneration;
    const bool presortedHolds = presorted && presorted->showsHiddenFiles == m_showsHiddenFiles &&
                                presorted->filterText == m_filterText && presorted->order == m_sortOrder &&
                                presorted->measuredFolderSizes == m_measuredFolderSizes && !criteriaFilter();
    QList<FileItem> rows;
    if (isFileSearchRunning()) {
        // Search results grow batch by batch: only the new ones are sorted into the rows.
        rows = m_searchResultsOrder.update(visibleItems(), m_sortOrder, m_measuredFolderSizes);
    } else if (presortedHolds) {
        m_searchResultsOrder.clear();
        rows = presorted->rows;
    } else {
        m_searchResultsOrder.clear();
        sortLoadedItems();
        rows = visibleItems();
    }
    m_unhiddenCount =
        int(std::count_if(m_loadedItems.cbegin(), m_loadedItems.cend(),
                          [this](const FileItem& item) { return m_showsHiddenFiles || !item.isHidden; }));

    m_isReloadingRows = true;
    m_model->resetRows(std::move(rows));
    QItemSelection selection;
    std::optional<int> firstSelected;
    if (!pathsToSelect.isEmpty()) {
        const auto& shown = m_model->items();
        const int lastColumn = m_model->columnCount() - 1;
        for (int row = 0; row < shown.size(); ++row) {
            if (!pathsToSelect.contains(shown.at(row).path))
                continue;
            int end = row;
            while (end + 1 < shown.size() && pathsToSelect.contains(shown.at(end + 1).path))
                ++end;
            selection.select(m_model->index(row, 0), m_model->index(end, lastColumn));
            if (!firstSelected)
                firstSelected = row;
            row = end;
        }
    }
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    if (firstSelected)
        m_selectionModel->setCurrentIndex(m_model->index(*firstSelected, 0), QItemSelectionModel::NoUpdate);
    m_isReloadingRows = false;

    if (scrollToFirst && firstSelected)
        Q_EMIT scrollToRowRequested(*firstSelected);
    if (!m_keepsStatusOnReload)
        updateStatusBar();
    Q_EMIT selectionChanged();
}

bool PaneController::ItemsOrder::holdsFor(const FileSortOrder& other, const QHash<QString, qint64>& sizes) const
{
    return order == other && (order.field != FileSortField::size || measuredFolderSizes == sizes);
}

const QList<FileItem>& PaneController::loadedItems() const
{
    if (m_listedPositions.empty())
        return m_loadedItems;
    if (!m_loadedItemsAsListed) {
        QList<FileItem> listed(m_loadedItems.size());
        for (qsizetype index = 0; index < m_loadedItems.size(); ++index)
            listed[m_listedPositions[size_t(index)]] = m_loadedItems.at(index);
        m_loadedItemsAsListed = std::move(listed);
    }
    return *m_loadedItemsAsListed;
}

void PaneController::sortLoadedItems()
{
    if (m_loadedItemsOrder && m_loadedItemsOrder->holdsFor(m_sortOrder, m_measuredFolderSizes))
        return;
    Presorted sorted{m_showsHiddenFiles, m_filterText, m_sortOrder, m_measuredFolderSizes, {}, {}, {}};
    // The rows and the kept column listing share the listing: it is sorted into a list of its own.
    sorted.items = m_sortOrder.sort(m_loadedItems, m_measuredFolderSizes, sorted.sources);
    adoptSortedItems(sorted, true);
}

void PaneController::adoptSortedItems(Presorted& presorted, bool fromLoadedItems)
{
    const auto kept = m_columnListings.find(currentPath());
    if (kept != m_columnListings.end() && kept->isSharedWith(m_loadedItems))
        *kept = presorted.items;
    m_loadedItems = std::move(presorted.items);
    m_loadedItemsOrder = ItemsOrder{presorted.order, presorted.measuredFolderSizes};
    m_loadedItemsAsListed.reset();
    // A new order of the pane's own listing: its items' places in the provider's order move with them.
    if (fromLoadedItems && !m_listedPositions.empty()) {
        for (auto& source : presorted.sources)
            source = m_listedPositions[size_t(source)];
    }
    m_listedPositions = std::move(presorted.sources);
}

void PaneController::keepColumnListing(const QString& folder, const QList<FileItem>& listing)
{
    m_columnListings.insert(folder, listing);
    m_columnListingUses.insert(folder, ++m_columnListingClock);
    trimColumnListings();
}

void PaneController::trimColumnListings()
{
    QSet<QString> shown;
    for (const QString& level : pathComponents(currentPath()))
        shown.insert(level);
    shown.insert(currentPath());
    if (const QList<FileItem> selected = selectedItems(); selected.size() == 1 && selected.first().isFolder())
        shown.insert(selected.first().path);

    struct Kept {
        quint64 use;
        QString folder;
    };
    std::vector<Kept> others;
    QHash<QString, quint64> uses;
    for (auto listing = m_columnListings.cbegin(); listing != m_columnListings.cend(); ++listing) {
        const quint64 use = m_columnListingUses.value(listing.key());
        uses.insert(listing.key(), use);
        if (!shown.contains(listing.key()))
            others.push_back({use, listing.key()});
    }
    m_columnListingUses = std::move(uses);
    std::sort(others.begin(), others.end(), [](const Kept& a, const Kept& b) { return a.use > b.use; });
    qsizetype held = 0;
    for (const Kept& other : others) {
        held += m_columnListings.value(other.folder).size();
        if (held > columnListingsBudget) {
            m_columnListings.remove(other.folder);
            m_columnListingUses.remove(other.folder);
        }
    }
}

void PaneController::selectItem(const QString& path)
{
    const auto row = m_model->rowOfPath(path);
    if (!row)
        return;
    selectRows({*row});
    Q_EMIT scrollToRowRequested(*row);
}

void PaneController::selectRows(const QList<int>& rows)
{
    m_selectionModel->select(SelectionRanges::forRows(rows, *m_model), QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < m_model->rowCount())
        m_selectionModel->setCurrentIndex(m_model->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

void PaneController::tableSelectionDidChange()
{
    m_statusNotice.reset();
    updateStatusBar();
    Q_EMIT selectionChanged();
}

bool PaneController::hasSelection() const
{
    return m_selectionModel->hasSelection();
}

bool PaneController::isOneFolderSelected() const
{
    if (selectedCount() != 1)
        return false;
    const auto& selected = selectedItems();
    return selected.size() == 1 && selected.first().isFolder();
}

// Life cycle

void PaneController::start()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_hasStarted || m_isTornDown)
        return;
    m_hasStarted = true;
    auto& center = NotificationCenter::shared();
    m_observers.append(
        center.observe(Notifications::fileSystemDidChange, this,
                       [this](const Notification& notification) { fileSystemDidChange(notification); }));
    m_observers.append(
        center.observe(Notifications::volumeWillUnmount, this, [this](const Notification& notification) {
            volumeWillUnmount(notification.userInfo.value(volumePathKey).toString());
        }));
    restoreSortOrder(currentPath());
    navigate(currentPath(), NavigationIntent::reload());
    startAvailableSpaceTimer();
}

void PaneController::tearDown()
{
    PALLESK_REQUIRE_MAIN_THREAD();
    m_search->stopFileSearch();
    if (m_folderWatcher)
        m_folderWatcher->stop();
    m_taggedItemsSearch.reset();
    if (m_loadTask)
        m_loadTask->cancel();
    m_loadTask.reset();
    if (m_sortTask)
        m_sortTask->cancel();
    m_sortTask.reset();
    ++m_loadGeneration;
    m_loadingIndicatorTimer.stop();
    m_loadingIndicatorFire = {};
    m_loadingFolderPath.reset();
    m_listingCount->stop();
    hideOverlay();
    if (cancelPaneTask)
        cancelPaneTask();
    m_contentTypeLoader->reset();
    // The preview window is shared by every pane: a tab that closes closes it when it is open.
    if (closeQuickLook)
        closeQuickLook();
    if (m_gitStatusTask)
        m_gitStatusTask->cancel();
    m_hasPendingGitRefresh = false;
    if (m_availableSpaceTask)
        m_availableSpaceTask->cancel();
    m_availableSpaceTask.reset();
    ++m_availableSpaceGeneration;
    m_availableSpaceTimer.stop();
    for (const auto& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    m_isTornDown = true;
}

// Navigation

FileSortOrder PaneController::predictedSortOrder(const QString& path, const FileSystemProviderPtr& provider,
                                                 const NavigationIntent& intent) const
{
    if (intent.isRefresh() && path == currentPath())
        return m_sortOrder;
    return viewOptions().sortOrder(path, provider->id()).value_or(FileSortOrder::standard());
}

void PaneController::navigate(const QString& path, const NavigationIntent& intent, bool isSynchronizedMove,
                              ErrorAction onError)
{
    PALLESK_REQUIRE_MAIN_THREAD();
    if (m_isTornDown)
        return;
    const QString folder = ProviderPath::normalize(path);
    const FileSystemProviderPtr target =
        intent.kind() == NavigationIntent::Kind::open ? intent.provider() : providerFor(folder);
    if (!target)
        return;
    if (!intent.isRefresh() && onNavigationStart)
        onNavigationStart();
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
        emptyFilter();
        if (isSearchBarVisible()) {
            m_search->stopFileSearch();
            m_filterText.clear();
            m_searchHost->setBarShown(false);
        }
    }

    if (m_loadTask)
        m_loadTask->cancel();
    const quint64 generation = ++m_loadGeneration;
    // The listing under way replaces the folder's kept one: a large folder is not held twice meanwhile.
    QList<FileItem> replaced;
    if (target == m_provider)
        replaced = m_columnListings.take(folder);
    stopLoadingIndicator();
    if (!intent.isRefresh())
        startLoadingIndicator(folder, target->id() != m_provider->id());
    m_isLoadingOtherProvider = target != m_provider;
    auto listingCount = m_listingCount->start();

    Presorted plan{m_showsHiddenFiles,
                   intent.isRefresh() ? m_filterText : QString(),
                   predictedSortOrder(folder, target, intent),
                   m_measuredFolderSizes,
                   {},
                   {},
                   {}};
    m_loadTask = Jobs::run(
        this,
        [target, folder, plan = std::move(plan), replaced = std::move(replaced),
         listingCount = std::move(listingCount)]() mutable {
            dropListing(std::move(replaced));
            Listing listing{target, folder, {}, std::move(plan)};
            const ListingProgress::Scope counting(std::move(listingCount));
            QList<FileItem> contents = target->contentsOfFolder(folder);
            checkCancelled();
            listing.presorted.sortAndFilter(std::move(contents));
            return listing;
        },
        [this, generation, intent, isSynchronizedMove,
         onError = std::move(onError)](JobResult<Listing>& result) {
            if (generation != m_loadGeneration || m_isTornDown || result.isCancelled())
                return;
            m_loadTask.reset();
            m_listingCount->stop();
            stopLoadingIndicator();
            if (result.hasValue()) {
                applyListing(std::move(result.get()), intent, isSynchronizedMove);
                ProcessMemory::releaseFreedMemory();
            } else if (onError)
                onError(result.error());
            else
                presentError(result.error());
            listChangedFolderAgain();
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
    if (m_taggedItemsHistoryProvider && folder == taggedItemsRootPath &&
        m_taggedItemsHistoryProvider->id() == m_provider->id())
        return m_taggedItemsHistoryProvider;
    return m_provider;
}

void PaneController::dropListing(QList<FileItem> listing)
{
    // Below this many items the memory let go is not worth a walk of the heaps.
    constexpr qsizetype releasedFrom = 10'000;
    const bool releases = listing.size() >= releasedFrom && listing.isDetached();
    listing = {};
    if (releases)
        ProcessMemory::releaseFreedMemory();
}

void PaneController::openLocalFolder(const QString& path)
{
    if (m_provider->isLocal())
        navigate(path, NavigationIntent::visit());
    else
        navigate(path, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
}

void PaneController::adoptReconnectedProvider(const FileSystemProviderPtr& provider)
{
    if (provider && provider->id() == m_provider->id())
        m_provider = provider;
}

void PaneController::openLocation(const FileSystemProviderPtr& provider, const QString& path)
{
    navigate(path, NavigationIntent::open(provider));
}

void PaneController::startLoadingIndicator(const QString& path, bool providerChanges)
{
    m_loadingFolderPath = path;
    m_loadingIndicatorFire = [this, path, providerChanges] {
        if (!providerChanges)
            updatePathControl(path);
        const QString message = QStringLiteral("Loading “") + folderName(path) + QStringLiteral("”…");
        showOverlay(
            PaneOverlay{PaneOverlay::Face::progress, message, std::nullopt, [this] { cancelLoading(); }});
        m_progressStatusMessage = message;
        updateStatusBar();
    };
    m_loadingIndicatorTimer.start();
}

void PaneController::showListingCount(const QString& text)
{
    if (!m_loadTask)
        return;
    showOverlay(PaneOverlay{PaneOverlay::Face::progress, text, std::nullopt, [this] { cancelLoading(); }});
    m_progressStatusMessage = text;
    updateStatusBar();
}

void PaneController::stopLoadingIndicator()
{
    m_loadingIndicatorTimer.stop();
    m_loadingIndicatorFire = {};
    m_loadingFolderPath.reset();
    if (m_overlay.isVisible()) {
        hideOverlay();
        updatePathControl(currentPath());
        updateStatusBar();
    }
}

void PaneController::cancelLoading()
{
    if (m_loadTask)
        m_loadTask->cancel();
    m_loadTask.reset();
    ++m_loadGeneration;
    m_listingCount->stop();
    stopLoadingIndicator();
    updatePathControl(currentPath());
    updateStatusBar();
}

std::optional<QString> PaneController::enclosingFolderPath() const
{
    const QString from =
        m_loadingFolderPath && !m_isLoadingOtherProvider ? *m_loadingFolderPath : currentPath();
    if (from == m_provider->rootPath())
        return std::nullopt;
    return ProviderPath::parent(from);
}

void PaneController::openEnclosingFolder()
{
    if (isArchiveProvider() && currentPath() == m_provider->rootPath() && !m_loadingFolderPath) {
        leaveArchive();
        return;
    }
    const auto parent = enclosingFolderPath();
    if (!parent)
        return;
    // Up from a folder still loading into the one shown: the load ends, and the folder left is selected.
    if (m_loadingFolderPath && !m_isLoadingOtherProvider && *parent == currentPath()) {
        const QString left = *m_loadingFolderPath;
        cancelLoading();
        selectItem(left);
        return;
    }
    navigate(*parent, NavigationIntent::visit());
}

QStringList PaneController::pathComponents(const QString& path) const
{
    const QStringList ancestors = ProviderPath::ancestorPaths(path);
    const QString root = m_provider->rootPath();
    if (root == u"/")
        return ancestors;
    QStringList components;
    for (const auto& ancestor : ancestors) {
        if (ancestor == root || ancestor.startsWith(root + u'/'))
            components.append(ancestor);
    }
    return components;
}

void PaneController::applyListing(Listing listing, const NavigationIntent& intent, bool isSynchronizedMove)
{
    const QString previous = currentPath();
    const QString& path = listing.path;
    const auto kind = intent.kind();
    if (!(intent.isRefresh() && path == previous))
        m_statusNotice.reset();

    QSet<QString> toSelect;
    if (intent.isHistoryMove())
        toSelect = {previous};
    else if (intent.isRefresh())
        toSelect = selectedPaths();
    if (m_pathsToSelectAfterReload)
        toSelect = *std::exchange(m_pathsToSelectAfterReload, std::nullopt);

    // Between a tag's folder and this computer's folders of the same history the provider changes, its
    // identity (this computer's) does not.
    if (kind != NavigationIntent::Kind::open && listing.provider && listing.provider != m_provider &&
        listing.provider->id() == m_provider->id())
        m_provider = listing.provider;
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
        m_columnListings.clear();
        break;
    case NavigationIntent::Kind::liveRefresh:
        break;
    case NavigationIntent::Kind::open:
        m_columnListings.clear();
        m_provider = listing.provider;
        m_history = NavigationHistory(path);
        m_availableSpaceInBytes.reset();
        m_isReadOnly = false;
        m_readOnlyFormatName.reset();
        break;
    }

    if (dynamic_cast<const TaggedItemsProvider*>(m_provider.get()))
        m_taggedItemsHistoryProvider = m_provider;
    else if (kind == NavigationIntent::Kind::open)
        m_taggedItemsHistoryProvider.reset();

    if (!intent.isRefresh())
        emptyFilter();
    if (!intent.isRefresh() || path != previous) {
        restoreSortOrder(path);
        restoreViewMode(path);
    }
    if (applyAudioCDTrackTitles) {
        listing.presorted.items = applyAudioCDTrackTitles(std::move(listing.presorted.items), path);
        listing.presorted.rows = applyAudioCDTrackTitles(std::move(listing.presorted.rows), path);
    }
    adoptSortedItems(listing.presorted, false);
    keepColumnListing(path, m_loadedItems);
    resetContentTypeRequests();
    updatePathControl(currentPath());
    updateColumns();
    updateFolderWatching();
    refreshAvailableSpace();
    refreshFolderTitle();

    const bool movedOn = !(intent.isRefresh() && path == previous);
    // A new pane's first listing (the launch's tabs, a folder opened in a new tab) shows a folder too.
    const bool isFirstListing = !std::exchange(m_hasShownListing, true);
    const bool isNewlyShown = movedOn || isFirstListing;
    if (movedOn)
        Q_EMIT locationChanged();
    if (isNewlyShown && dynamic_cast<const LocalFileSystemProvider*>(m_provider.get()))
        recentFolders().recordVisit(currentPath());
    if (intent.isHistoryMove() && !isSynchronizedMove && path != previous)
        Q_EMIT browsed(previous, path);
    reloadRows(toSelect, kind != NavigationIntent::Kind::liveRefresh, &listing.presorted);
    if (auto rename = std::exchange(m_pathToRenameAfterReload, std::nullopt))
        Q_EMIT renameRequested(*rename);
    refreshGitStatus();
}

void PaneController::restoreViewMode(const QString& path)
{
    if (m_viewMode == FileViewMode::columns)
        return;
    const auto entry = viewOptions().entry(path, m_provider->id());
    if (!entry || !entry->viewMode || *entry->viewMode == m_viewMode)
        return;
    m_viewMode = *entry->viewMode;
    NotificationCenter::shared().post(Notifications::paneViewModeDidChange, paneObject());
    Q_EMIT viewModeChanged();
}

QString PaneController::folderPathOfItem(const FileItem& item) const
{
    if (!item.isSymbolicLink || !m_provider->isLocal())
        return item.path;
    char* resolved = ::realpath(LocalPath::toBytes(item.path).constData(), nullptr);
    if (!resolved)
        return item.path;
    const QString path = ProviderPath::normalize(LocalPath::fromBytes(QByteArray(resolved)));
    std::free(resolved);
    return path;
}

void PaneController::openSelectedItems(bool fromClickBelowRows)
{
    if (fromClickBelowRows)
        return;
    const QList<FileItem> selected = selectedItems();
    const quint64 generation = ++m_openGeneration;
    if (selected.size() == 1 && !selected.first().isFolder() && openArchive && m_provider->isLocal() &&
        ArchiveModules::canBrowse(selected.first().name)) {
        openArchive(selected.first());
        return;
    }
    if (selected.size() == 1 && !selected.first().isFolder() && resolveAlias && m_provider->isLocal()) {
        // An alias file that leads to a folder is entered; reading it is file work, done off the main thread.
        const FileItem item = selected.first();
        auto provider = m_provider;
        const QString folder = currentPath();
        Jobs::run(
            this, [resolve = resolveAlias, item, provider] { return resolve(item, *provider); },
            [this, generation, provider, folder, selected](JobResult<std::optional<QString>>& result) {
                // Dropped when another open, a navigation or a change of source came meanwhile.
                if (generation != m_openGeneration || m_isTornDown || provider != m_provider ||
                    folder != currentPath())
                    return;
                if (result.hasValue() && result.get())
                    enterFolder(*result.get());
                else
                    openSelectedFiles(selected);
            });
        return;
    }
    if (selected.size() == 1 && selected.first().isFolder()) {
        enterFolder(folderPathOfItem(selected.first()));
        return;
    }
    openSelectedFiles(selected);
}

void PaneController::enterFolder(const QString& path)
{
    if (isTaggedItemsRoot())
        navigate(path, NavigationIntent::open(LocalFileSystemProvider::thisComputer()));
    else
        navigate(path, NavigationIntent::visit());
}

void PaneController::openSelectedFiles(const QList<FileItem>& selected)
{
    if (m_provider->listsManagedObjects())
        return;
    QList<FileItem> files;
    for (const auto& item : selected) {
        if (!item.isFolder())
            files.append(item);
    }
    if (!files.isEmpty())
        openFiles(files);
}

void PaneController::openFiles(const QList<FileItem>& files)
{
    if (!m_provider->isLocal()) {
        if (openServerFiles)
            openServerFiles(files);
        return;
    }
    QStringList paths;
    for (const auto& file : files)
        paths.append(file.path);
    Jobs::run(
        this, [paths] { DesktopApplications().openFiles(paths); },
        [this](JobResult<void>& result) {
            if (!result.hasValue())
                presentError(result.error());
        });
}

// Sorting

void PaneController::applySortOrder(const FileSortOrder& order)
{
    setSortDescriptor(SortDescriptor{FileSortFields::rawValue(order.field), order.isAscending});
}

void PaneController::setSortDirection(bool isAscending)
{
    applySortOrder(FileSortOrder{m_sortOrder.field, isAscending});
}

void PaneController::setSortDescriptor(const SortDescriptor& descriptor)
{
    m_sortDescriptor = descriptor;
    Q_EMIT sortDescriptorChanged();
    const auto field = FileSortFields::fromRawValue(descriptor.key);
    if (!field)
        return;
    m_sortOrder = FileSortOrder{*field, descriptor.isAscending};
    if (m_isRestoringSortOrder)
        return;
    viewOptions().setSortOrder(currentPath(), m_provider->id(), m_sortOrder);
    sortRows();
}

void PaneController::sortRows()
{
    // Computing each name's collation key takes a noticeable time for a large folder, so it is sorted on a
    // worker as listings are; search results and the search bar's criteria keep their own ordering here.
    constexpr qsizetype sortedInPlaceBelow = 2000;
    if (m_loadedItems.size() < sortedInPlaceBelow || isFileSearchRunning() || criteriaFilter()) {
        reloadItems(selectedPaths(), true);
        return;
    }
    if (m_sortTask)
        m_sortTask->cancel();
    const quint64 generation = ++m_sortGeneration;
    Listing sorting{nullptr, currentPath(), m_loadedItems,
                    Presorted{m_showsHiddenFiles, m_filterText, m_sortOrder, m_measuredFolderSizes, {}, {}, {}}};
    m_sortTask = Jobs::run(
        this,
        [sorting = std::move(sorting)]() mutable {
            // The pane keeps showing its own listing meanwhile: the sorted one is a list of its own.
            sorting.presorted.sortAndFilter(sorting.loaded);
            return sorting;
        },
        [this, generation](JobResult<Listing>& result) {
            if (generation != m_sortGeneration || m_isTornDown || !result.hasValue())
                return;
            m_sortTask.reset();
            // Rows sorted from items that have changed since (a listing landed, a row was replaced) are
            // stale: the pane's own list no longer shares its data with the sorted copy.
            Listing& sorted = result.get();
            if (!sorted.loaded.isSharedWith(m_loadedItems) || sorted.path != currentPath())
                return;
            const QSet<QString> selected = selectedPaths();
            adoptSortedItems(sorted.presorted, true);
            reloadRows(selected, true, &sorted.presorted);
        });
}

void PaneController::headerClicked(ListColumn column)
{
    const auto field = ListColumns::definition(column).sortField;
    if (!field)
        return;
    const QString key = FileSortFields::rawValue(*field);
    const bool ascending =
        m_sortDescriptor && m_sortDescriptor->key == key ? !m_sortDescriptor->isAscending : true;
    setSortDescriptor(SortDescriptor{key, ascending});
}

void PaneController::restoreSortOrder(const QString& path)
{
    const FileSortOrder order =
        viewOptions().sortOrder(path, m_provider->id()).value_or(FileSortOrder::standard());
    if (order == m_sortOrder && m_sortDescriptor)
        return;
    m_isRestoringSortOrder = true;
    applySortOrder(order);
    m_isRestoringSortOrder = false;
}

// Filter

void PaneController::emptyFilter()
{
    m_filterText.clear();
    m_filterQuery.clear();
    NotificationCenter::shared().post(Notifications::paneFilterDidChange, paneObject());
}

void PaneController::updateFilter()
{
    m_search->updateFilter();
}

void PaneController::showFilter()
{
    if (isSearchBarVisible() && m_searchHost->barScope() != PaneSearch::Scope::thisFolder) {
        m_searchHost->setBarScope(PaneSearch::Scope::thisFolder);
        updateFilter();
    }
    Q_EMIT filterFieldFocusRequested();
}

bool PaneController::isSearchBarVisible() const
{
    return m_searchHost->isBarShown();
}

bool PaneController::isFileSearchRunning() const
{
    return m_search->fileSearch() != nullptr;
}

bool PaneController::handleFilterFieldCommand(FilterFieldCommand command)
{
    switch (command) {
    case FilterFieldCommand::cancelOperation:
        emptyFilter();
        m_search->closeSearch();
        reloadItems(selectedPaths(), true);
        Q_EMIT focusFileViewRequested();
        return true;
    case FilterFieldCommand::moveDown:
    case FilterFieldCommand::insertNewline:
        moveFocusToFileView();
        return true;
    case FilterFieldCommand::other:
        break;
    }
    return false;
}

void PaneController::moveFocusToFileView()
{
    Q_EMIT focusFileViewRequested();
    if (!hasSelection() && m_model->rowCount() > 0) {
        selectRows({0});
        Q_EMIT scrollToRowRequested(0);
    }
}

void PaneController::dismissQuickLookOrFilter()
{
    if (cancelPaneTask && cancelPaneTask())
        return;
    if (dismissQuickLook && dismissQuickLook())
        return;
    if (m_filterQuery.isEmpty() && !isSearchBarVisible())
        return;
    emptyFilter();
    m_search->closeSearch();
    reloadItems(selectedPaths(), true);
}

bool PaneController::isShowingSearchResults() const
{
    return isTaggedItemsRoot() || isFileSearchRunning();
}

// Content types

void PaneController::requestContentTypeIfNeeded(const FileItem& item)
{
    if (m_provider->isLocal() || item.isFolder() || !item.pathExtension().isEmpty() || item.contentType)
        return;
    m_contentTypeLoader->request(m_provider, item.path);
}

void PaneController::rowWillBeShown(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        requestContentTypeIfNeeded(m_model->item(row));
}

void PaneController::resetContentTypeRequests()
{
    m_contentTypeLoader->reset();
}

void PaneController::applyContentTypes(const QHash<QString, QString>& resolved)
{
    if (resolved.isEmpty())
        return;
    // The selected items may share the rows' list, which changes in place below.
    forgetSelectionCache();
    QHash<int, FileItem> replaced;
    for (auto type = resolved.constBegin(); type != resolved.constEnd(); ++type) {
        if (const auto row = m_model->rowOfPath(type.key()))
            replaced.insert(*row, m_model->item(*row).updating(std::optional<QString>(type.value())));
    }
    // The listing is one list with the rows (when the filter drops nothing) and the shown folder's kept
    // listing: written through a shared list, it would be copied whole. They let go of it while it changes in
    // place and then share it again.
    const auto kept = m_columnListings.find(currentPath());
    const bool keptIsListing = kept != m_columnListings.end() && kept->isSharedWith(m_loadedItems);
    if (keptIsListing)
        *kept = QList<FileItem>();
    if (m_model->items().isSharedWith(m_loadedItems)) {
        m_model->replaceRowsOf(m_loadedItems, replaced);
    } else {
        for (qsizetype index = 0; index < m_loadedItems.size(); ++index) {
            const FileItem& item = std::as_const(m_loadedItems).at(index);
            if (const auto type = resolved.constFind(item.path); type != resolved.constEnd())
                m_loadedItems[index] = item.updating(std::optional<QString>(*type));
        }
        m_model->replaceRows(replaced);
    }
    if (keptIsListing)
        *kept = m_loadedItems;
    m_loadedItemsAsListed.reset();
    QList<int> rows = replaced.keys();
    std::sort(rows.begin(), rows.end());
    Q_EMIT rowsReplaced(rows);
}

// Outside changes

FileSystemProviderPtr PaneController::taggedItemsProvider(const FileTag& tag)
{
    auto* index = SharedFolderIndex::get();
    if (!index)
        return nullptr;
    return std::make_shared<TaggedItemsProvider>(tag, LocalFileSystemProvider::thisComputer(),
                                                 index->contents());
}

void PaneController::updateTaggedItemsSearch()
{
    if (!isTaggedItemsRoot()) {
        m_taggedItemsSearch.reset();
        return;
    }
    const QString& tagName = static_cast<const TaggedItemsProvider&>(*m_provider).tag().name;
    auto* index = SharedFolderIndex::get();
    if (!index || (m_taggedItemsTagName == tagName && m_taggedItemsSearch))
        return;
    m_taggedItemsSearch = std::make_unique<TaggedItemsSearch>(*index, tagName);
    m_taggedItemsTagName = tagName;
    m_taggedItemsSearch->onUpdate = [this] { folderDidChange(); };
    // The listing shown may have been read before the search's first answer.
    m_taggedItemsSearch->start([this] {
        QStringList listed;
        for (const auto& item : std::as_const(m_loadedItems))
            listed.append(item.path);
        listed.sort();
        if (listed != m_taggedItemsSearch->results())
            folderDidChange();
    });
}

void PaneController::updateFolderWatching()
{
    updateTaggedItemsSearch();
    if (!m_provider->isLocal() || isTaggedItemsRoot()) {
        if (m_folderWatcher)
            m_folderWatcher->stop();
        return;
    }
    if (!m_folderWatcher)
        m_folderWatcher = std::make_unique<FolderWatcher>([this] { folderDidChange(); });
    m_folderWatcher->start(currentPath());
}

void PaneController::folderDidChange()
{
    if (!m_provider->isLocal() || m_isTornDown)
        return;
    if (m_loadTask) {
        // The running listing may have read the folder before this change: list it again once it lands.
        m_changedWhileLoading =
            m_folderWatcher && !isTaggedItemsRoot() ? m_folderWatcher->watchedPath() : currentPath();
        return;
    }
    if (isRenamingInline && isRenamingInline()) {
        m_hasDeferredLiveRefresh = true;
        return;
    }
    if (isTaggedItemsRoot() || isLocalDirectory(currentPath()))
        navigate(currentPath(), NavigationIntent::liveRefresh());
    else
        navigate(nearestExistingFolder(currentPath()), NavigationIntent::visit());
}

void PaneController::listChangedFolderAgain()
{
    const auto changed = std::exchange(m_changedWhileLoading, std::nullopt);
    if (changed && *changed == currentPath() && !m_loadTask)
        folderDidChange();
}

void PaneController::inlineRenameDidEnd()
{
    if (!m_hasDeferredLiveRefresh)
        return;
    m_hasDeferredLiveRefresh = false;
    navigate(currentPath(), NavigationIntent::liveRefresh());
}

void PaneController::fileSystemDidChange(const Notification& notification)
{
    const auto change = FileSystemChange::from(notification);
    if (!change || change->providerID != m_provider->id())
        return;
    bool showsChangedFolder = false;
    for (const auto& folder : change->folderPaths) {
        m_columnListings.remove(folder);
        if (ProviderPath::normalize(folder) == currentPath())
            showsChangedFolder = true;
    }
    if (showsChangedFolder || isFileSearchRunning())
        navigate(currentPath(), NavigationIntent::reload());
}

void PaneController::volumeWillUnmount(const QString& volumePath)
{
    if (volumePath.isEmpty() || !dynamic_cast<const LocalFileSystemProvider*>(m_provider.get()))
        return;
    if (currentPath() != volumePath && !currentPath().startsWith(volumePath + u'/'))
        return;
    if (m_folderWatcher)
        m_folderWatcher->stop();
    // A preview would hold files of the volume open.
    if (closeQuickLook)
        closeQuickLook();
    navigate(homePath(), NavigationIntent::visit());
}

bool PaneController::isLocalDirectory(const QString& path)
{
    struct stat status {};
    return ::stat(LocalPath::toBytes(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString PaneController::nearestExistingFolder(const QString& path)
{
    QString candidate = ProviderPath::normalize(path);
    for (;;) {
        const auto parent = ProviderPath::parent(candidate);
        if (!parent || isLocalDirectory(candidate))
            return candidate;
        candidate = *parent;
    }
}

} // namespace Pallesk
