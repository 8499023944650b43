/*
 * Holds the folder's items in the pane's order, the way back to the provider's order, and the
 * listings kept for columns. load and sort do their work in jobs on a Presorted plan and hand the
 * result to a callback; adopt then takes such a plan into the pane. The lists are implicitly
 * shared Qt lists, and much here depends on that: isSharedWith tells whether two of them are still
 * the same data, and a write to a shared list copies it whole. Generation counters keep results of
 * superseded jobs from being delivered.
 */
#include "PaneListing.h"

#include "FileListModel.h"
#include "ListingCountWatch.h"
#include "ListingProgress.h"
#include "ProcessMemory.h"
#include "TextMatching.h"

#include <algorithm>

namespace Pallesk {

namespace {

bool hasHiddenItem(const QList<FileItem>& items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const FileItem& item) { return item.isHidden; });
}

} // namespace

QList<FileItem> PaneListing::filterVisible(const QList<FileItem>& loaded, bool showsHiddenFiles,
                                           const QString& filterText)
{
    // Nothing would be dropped, so the same shared list is returned. Rows and listing are then one
    // list, which applyContentTypes tests for.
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

void PaneListing::Presorted::sortAndFilter(QList<FileItem> listing)
{
    items = order.sort(std::move(listing), measuredFolderSizes, sources);
    // Filtering keeps the order, so the rows need no sort of their own.
    rows = filterVisible(items, showsHiddenFiles, filterText);
}

bool PaneListing::ItemsOrder::holdsFor(const FileSortOrder& other, const QHash<QString, qint64>& sizes) const
{
    // Measured folder sizes matter only when sorting by size; an order by name still holds after
    // new sizes arrive.
    return order == other && (order.field != FileSortField::size || measuredFolderSizes == sizes);
}

PaneListing::PaneListing(QObject& receiver, std::function<void(const QString& text)> showCount)
    : m_receiver(receiver), m_listingCount(std::make_unique<ListingCountWatch>(std::move(showCount)))
{}

PaneListing::~PaneListing() = default;

// The listing

const QList<FileItem>& PaneListing::itemsAsListed() const
{
    // No positions means that the items already stand in the provider's order.
    if (m_listedPositions.empty())
        return m_items;
    if (!m_itemsAsListed) {
        QList<FileItem> listed(m_items.size());
        // Each position says where the provider had listed that item. If it gave b, c, a and the
        // pane shows a, b, c, the positions are 2, 0, 1, and a goes back to place 2, b to 0 and c
        // to 1.
        for (qsizetype index = 0; index < m_items.size(); ++index)
            listed[m_listedPositions[size_t(index)]] = m_items.at(index);
        m_itemsAsListed = std::move(listed);
    }
    return *m_itemsAsListed;
}

void PaneListing::setUnorderedItems(const QList<FileItem>& items)
{
    m_items = items;
    // Order, positions and the cached list all describe the old items, so they go together;
    // without an order the next sortInto is sure to sort.
    m_itemsOrder.reset();
    m_listedPositions.clear();
    m_itemsAsListed.reset();
}

void PaneListing::sortInto(const FileSortOrder& order, const QHash<QString, qint64>& measuredFolderSizes,
                           const QString& folder)
{
    if (m_itemsOrder && m_itemsOrder->holdsFor(order, measuredFolderSizes))
        return;
    Presorted sorted{false, {}, order, measuredFolderSizes, {}, {}, {}};
    // The rows and the kept column listing share the listing: it is sorted into a list of its own.
    sorted.items = order.sort(m_items, measuredFolderSizes, sorted.sources);
    adopt(sorted, true, folder);
}

void PaneListing::adopt(Presorted& presorted, bool fromItems, const QString& folder)
{
    const auto kept = m_columnListings.find(folder);
    // Must be tested before m_items is replaced below. A kept listing that is the pane's own list
    // gets the sorted one and goes on sharing it; one that differs is left alone.
    if (kept != m_columnListings.end() && kept->isSharedWith(m_items))
        *kept = presorted.items;
    m_items = std::move(presorted.items);
    m_itemsOrder = ItemsOrder{presorted.order, presorted.measuredFolderSizes};
    m_itemsAsListed.reset();
    // A new order of the pane's own listing: its items' places in the provider's order move with them.
    if (fromItems && !m_listedPositions.empty()) {
        // The sources point into the pane's previous order, so they are led through the old
        // positions. With a, b, c at 2, 0, 1, a reversal has the sources 2, 1, 0, which become 1,
        // 0, 2 for c, b, a. A plan sorted from a fresh listing needs no such step.
        for (auto& source : presorted.sources)
            source = m_listedPositions[size_t(source)];
    }
    m_listedPositions = std::move(presorted.sources);
}

QList<int> PaneListing::applyContentTypes(const QHash<QString, QString>& resolved, FileListModel& model,
                                          const QString& folder)
{
    QHash<int, FileItem> replaced;
    for (auto type = resolved.constBegin(); type != resolved.constEnd(); ++type) {
        // Paths without a row, such as filtered items, are skipped here; the loop over m_items
        // below still updates them.
        if (const auto row = model.rowOfPath(type.key()))
            replaced.insert(*row, model.item(*row).updating(std::optional<QString>(type.value())));
    }
    // The listing is one list with the rows (when the filter drops nothing) and the shown folder's kept
    // listing: written through a shared list, it would be copied whole. They let go of it while it changes in
    // place and then share it again.
    const auto kept = m_columnListings.find(folder);
    const bool keptIsListing = kept != m_columnListings.end() && kept->isSharedWith(m_items);
    if (keptIsListing)
        *kept = QList<FileItem>();
    if (model.items().isSharedWith(m_items)) {
        model.replaceRowsOf(m_items, replaced);
    } else {
        for (qsizetype index = 0; index < m_items.size(); ++index) {
            // Read through as_const, as plain indexing would detach a shared list even where no
            // type is written.
            const FileItem& item = std::as_const(m_items).at(index);
            if (const auto type = resolved.constFind(item.path); type != resolved.constEnd())
                m_items[index] = item.updating(std::optional<QString>(*type));
        }
        model.replaceRows(replaced);
    }
    if (keptIsListing)
        *kept = m_items;
    // The cached list still holds the items with their old types.
    m_itemsAsListed.reset();
    QList<int> rows = replaced.keys();
    // A hash gives its keys in no fixed order; callers get the rows ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Column listings

void PaneListing::keepColumnListing(const QString& folder, const QList<FileItem>& listing,
                                    const QSet<QString>& shown)
{
    m_columnListings.insert(folder, listing);
    // The clock only counts up, so a higher number means a more recent use.
    m_columnListingUses.insert(folder, ++m_columnListingClock);
    trimColumnListings(shown);
}

void PaneListing::trimColumnListings(const QSet<QString>& shown)
{
    struct Kept {
        quint64 use;
        QString folder;
    };
    std::vector<Kept> others;
    // The uses are rebuilt from the listings still kept, which clears out the entries that
    // takeColumnListing and the forget methods leave behind.
    QHash<QString, quint64> uses;
    for (auto listing = m_columnListings.cbegin(); listing != m_columnListings.cend(); ++listing) {
        const quint64 use = m_columnListingUses.value(listing.key());
        uses.insert(listing.key(), use);
        // Listings of shown folders are not counted and not dropped, however large they are.
        if (!shown.contains(listing.key()))
            others.push_back({use, listing.key()});
    }
    m_columnListingUses = std::move(uses);
    std::sort(others.begin(), others.end(), [](const Kept& a, const Kept& b) { return a.use > b.use; });
    qsizetype held = 0;
    for (const Kept& other : others) {
        // Dropped listings stay in the sum, so everything older than the first one over the budget
        // goes too. With a budget of 100 and sizes of 60, 50 and 5, newest first, the sums are 60,
        // 110 and 115, and just the 60 is kept.
        held += m_columnListings.value(other.folder).size();
        if (held > columnListingsBudget) {
            m_columnListings.remove(other.folder);
            m_columnListingUses.remove(other.folder);
        }
    }
}

QList<FileItem> PaneListing::takeColumnListing(const QString& folder)
{
    // A folder without a kept listing gives an empty list, the same answer as a kept listing of an
    // empty folder.
    return m_columnListings.take(folder);
}

void PaneListing::forgetColumnListing(const QString& folder)
{
    m_columnListings.remove(folder);
}

void PaneListing::forgetColumnListings()
{
    m_columnListings.clear();
}

// Jobs

void PaneListing::load(FileSystemProviderPtr provider, const QString& folder, Presorted plan,
                       QList<FileItem> replaced, std::function<void(JobResult<Listing>& result)> landed)
{
    if (m_loadTask)
        m_loadTask->cancel();
    const quint64 generation = ++m_loadGeneration;
    auto listingCount = m_listingCount->start();
    m_loadTask = Jobs::run(
        &m_receiver,
        [provider = std::move(provider), folder, plan = std::move(plan), replaced = std::move(replaced),
         listingCount = std::move(listingCount)]() mutable {
            // The old listing is let go before the new one is read, so a large folder need not be
            // held twice, and freeing it happens in the job.
            dropListing(std::move(replaced));
            Listing listing{provider, folder, {}, std::move(plan)};
            const ListingProgress::Scope counting(std::move(listingCount));
            QList<FileItem> contents = provider->contentsOfFolder(folder);
            // Checked between reading and sorting, so that a cancelled load does not go on to
            // sort.
            checkCancelled();
            listing.presorted.sortAndFilter(std::move(contents));
            return listing;
        },
        [this, generation, landed = std::move(landed)](JobResult<Listing>& result) {
            // A superseded or cancelled load does not reach landed, but a failed one does, so
            // landed has to deal with a result that holds an error.
            if (generation != m_loadGeneration || result.isCancelled())
                return;
            // Task and count are cleared before landed runs, so that it finds no load in progress
            // and may start another.
            m_loadTask.reset();
            m_listingCount->stop();
            landed(result);
        });
}

void PaneListing::cancelLoad()
{
    if (m_loadTask)
        m_loadTask->cancel();
    m_loadTask.reset();
    // Cancelling may come too late for a result already on its way; the new generation makes its
    // callback return early.
    ++m_loadGeneration;
    m_listingCount->stop();
}

void PaneListing::dropListing(QList<FileItem> listing)
{
    // Below this many items the memory let go is not worth a walk of the heaps.
    constexpr qsizetype releasedFrom = 10'000;
    // Has to be asked before the list is emptied. A list still shared elsewhere frees nothing when
    // this reference goes, so 10,000 items lead to a release only if this was the last one.
    const bool releases = listing.size() >= releasedFrom && listing.isDetached();
    listing = {};
    if (releases)
        ProcessMemory::releaseFreedMemory();
}

void PaneListing::sort(const QString& folder, Presorted plan, std::function<void(Listing& listing)> sorted)
{
    if (m_sortTask)
        m_sortTask->cancel();
    const quint64 generation = ++m_sortGeneration;
    // Copying m_items here shares its data. As long as the job holds that reference, a write to
    // m_items has to detach, which is what makes the sharing test on arrival reliable.
    Listing sorting{nullptr, folder, m_items, std::move(plan)};
    m_sortTask = Jobs::run(
        &m_receiver,
        [sorting = std::move(sorting)]() mutable {
            // The pane keeps showing its own listing meanwhile: the sorted one is a list of its own.
            sorting.presorted.sortAndFilter(sorting.loaded);
            return sorting;
        },
        [this, generation, sorted = std::move(sorted)](JobResult<Listing>& result) {
            if (generation != m_sortGeneration || !result.hasValue())
                return;
            m_sortTask.reset();
            // Rows sorted from items that have changed since (a listing landed, a row was replaced) are
            // stale: the pane's own list no longer shares its data with the sorted copy.
            Listing& listing = result.get();
            if (listing.loaded.isSharedWith(m_items))
                sorted(listing);
        });
}

void PaneListing::stop()
{
    cancelLoad();
    if (m_sortTask)
        m_sortTask->cancel();
    m_sortTask.reset();
}

} // namespace Pallesk
