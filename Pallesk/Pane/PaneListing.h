#pragma once

#include "FileItem.h"
#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "Jobs.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Pallesk {

class FileListModel;
class ListingCountWatch;

// The pane's listing: the shown folder's items, kept in the pane's sort order (with each item's place in
// the provider's order, from which that order is made when asked for), the listings the column view keeps
// by folder, and the jobs that list a folder and sort it off the main thread. A load or sort that a newer
// one or a cancel superseded never lands. Main thread only (the jobs' work aside).
class PaneListing {
public:
    // A listing sorted off the main thread with the settings the pane is expected to have when it arrives,
    // and its rows; used as they are when those settings still hold. The rows share the sorted listing when
    // the filter drops nothing, so a large folder is held once.
    struct Presorted {
        bool showsHiddenFiles = false;
        QString filterText;
        FileSortOrder order;
        QHash<QString, qint64> measuredFolderSizes;
        QList<FileItem> items;
        // Where each of items was in the list sorted.
        std::vector<qsizetype> sources;
        QList<FileItem> rows;

        // Sorts the listing and picks the rows from it (a stable sort gives the order of sorting the rows
        // alone).
        void sortAndFilter(QList<FileItem> listing);
    };

    // What a load or a sort answers.
    struct Listing {
        FileSystemProviderPtr provider;
        QString path;
        // The pane's listing that a new order was made from (none for a new listing).
        QList<FileItem> loaded;
        Presorted presorted;
    };

    using ColumnListings = QHash<QString, QList<FileItem>>;
    static constexpr qsizetype columnListingsBudget = 4096;

    // The rows of a listing before sorting: hidden items dropped unless shown, then the name filter. Shares
    // the listing itself when nothing is dropped (a large folder is not copied for nothing).
    [[nodiscard]] static QList<FileItem> filterVisible(const QList<FileItem>& loaded, bool showsHiddenFiles,
                                                       const QString& filterText);

    // The jobs answer on receiver's thread, never after receiver is gone. showCount gets the running
    // load's count once it has run for a second (ListingCountWatch).
    PaneListing(QObject& receiver, std::function<void(const QString& text)> showCount);
    ~PaneListing();

    // The listing in the pane's sort order, and in the provider's.
    [[nodiscard]] const QList<FileItem>& items() const { return m_items; }
    [[nodiscard]] const QList<FileItem>& itemsAsListed() const;
    // Search results as the listing, kept in the order they came.
    void setUnorderedItems(const QList<FileItem>& items);
    // Puts the listing in this order, unless it is in it already. folder is the shown one, whose kept column
    // listing follows the listing.
    void sortInto(const FileSortOrder& order, const QHash<QString, qint64>& measuredFolderSizes,
                  const QString& folder);
    // Makes a listing sorted on a worker the pane's own (the kept column listing of folder too).
    // fromItems: presorted holds the pane's own listing in a new order (its sources are places in it).
    void adopt(Presorted& presorted, bool fromItems, const QString& folder);
    // Gives the listed files and the model's rows their content types in place, and answers the rows
    // replaced (ascending).
    [[nodiscard]] QList<int> applyContentTypes(const QHash<QString, QString>& resolved, FileListModel& model,
                                               const QString& folder);

    // The listings kept for the column view. The folders in shown stay; of the others only the most
    // recently kept stay, up to columnListingsBudget items together.
    [[nodiscard]] const ColumnListings& columnListings() const { return m_columnListings; }
    void keepColumnListing(const QString& folder, const QList<FileItem>& listing, const QSet<QString>& shown);
    [[nodiscard]] QList<FileItem> takeColumnListing(const QString& folder);
    void forgetColumnListing(const QString& folder);
    void forgetColumnListings();

    // Loading: lists folder of provider on a worker and sorts and filters it there by plan; the listing
    // that replaced held is let go of first. landed gets the result (a listing or its error), unless the
    // load was cancelled or another one started meanwhile.
    [[nodiscard]] bool isLoading() const { return m_loadTask.has_value(); }
    void load(FileSystemProviderPtr provider, const QString& folder, Presorted plan, QList<FileItem> replaced,
              std::function<void(JobResult<Listing>& result)> landed);
    void cancelLoad();

    // Sorting the listing on a worker in plan's order: sorted gets it unless another sort started, the
    // rows were rebuilt (supersedeSort) or the listing changed meanwhile.
    void sort(const QString& folder, Presorted plan, std::function<void(Listing& listing)> sorted);
    // Rows rebuilt in the current order: a sort still running has nothing to add.
    void supersedeSort() { ++m_sortGeneration; }

    // Ends the running load and sort (the pane is torn down).
    void stop();

private:
    struct ItemsOrder {
        FileSortOrder order;
        QHash<QString, qint64> measuredFolderSizes;
        [[nodiscard]] bool holdsFor(const FileSortOrder& other, const QHash<QString, qint64>& sizes) const;
    };

    void trimColumnListings(const QSet<QString>& shown);
    // Lets a listing go; when it held a large folder alone, its pages go back to the system at once, before
    // the listing that replaces it is made (off the main thread: the heaps' walk takes a while).
    static void dropListing(QList<FileItem> listing);

    QObject& m_receiver;
    // The listing, in the order of m_itemsOrder; the rows share it when the filter drops nothing.
    QList<FileItem> m_items;
    // None while the listing is search results, kept in the order they came.
    std::optional<ItemsOrder> m_itemsOrder;
    // For each item of m_items, its place in the provider's listing; empty when that is its own order.
    std::vector<qsizetype> m_listedPositions;
    mutable std::optional<QList<FileItem>> m_itemsAsListed;
    ColumnListings m_columnListings;
    // When each kept listing was last kept (a counter), for dropping the oldest first.
    QHash<QString, quint64> m_columnListingUses;
    quint64 m_columnListingClock = 0;

    std::optional<JobHandle> m_loadTask;
    quint64 m_loadGeneration = 0;
    std::unique_ptr<ListingCountWatch> m_listingCount;
    std::optional<JobHandle> m_sortTask;
    quint64 m_sortGeneration = 0;
};

} // namespace Pallesk
