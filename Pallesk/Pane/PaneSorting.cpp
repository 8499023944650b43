/*
 * Every change of sort order runs through setDescriptor, which announces the header's descriptor,
 * turns it into m_order, stores that for the folder and provider, and sorts the rows. apply,
 * setDirection and headerClicked only build a descriptor for it. restore takes the same way with
 * m_isRestoring set, so it ends before the storing and sorting. sortRows then rebuilds a small
 * listing at once or hands a large one to a worker.
 */
#include "PaneSorting.h"

#include "FolderViewOptionsStore.h"
#include "PaneController.h"
#include "PaneListing.h"

namespace Pallesk {

PaneSorting::PaneSorting(PaneController& pane) : m_pane(pane) {}

void PaneSorting::apply(const FileSortOrder& order)
{
    setDescriptor(SortDescriptor{FileSortFields::rawValue(order.field), order.isAscending});
}

void PaneSorting::setDirection(bool isAscending)
{
    apply(FileSortOrder{m_order.field, isAscending});
}

void PaneSorting::setDescriptor(const SortDescriptor& descriptor)
{
    m_descriptor = descriptor;
    // Announced before the key is checked: a key that names no sort field still shows in the
    // header, while m_order and the rows stay as they are.
    Q_EMIT m_pane.sortDescriptorChanged();
    const auto field = FileSortFields::fromRawValue(descriptor.key);
    if (!field)
        return;
    m_order = FileSortOrder{*field, descriptor.isAscending};
    if (m_isRestoring)
        return;
    m_pane.viewOptions().setSortOrder(m_pane.currentPath(), m_pane.provider()->id(), m_order);
    sortRows();
}

void PaneSorting::sortRows()
{
    // Computing each name's collation key takes a noticeable time for a large folder, so it is sorted on a
    // worker as listings are; search results and the search bar's criteria keep their own ordering here.
    constexpr qsizetype sortedInPlaceBelow = 2000;
    auto& listing = m_pane.listing();
    if (listing.items().size() < sortedInPlaceBelow || m_pane.isFileSearchRunning() ||
        m_pane.criteriaFilter()) {
        m_pane.reloadItems(m_pane.selectedPaths(), true);
        return;
    }
    listing.sort(m_pane.currentPath(),
                 PaneListing::Presorted{m_pane.showsHiddenFiles(),
                                        m_pane.filterText(),
                                        m_order,
                                        m_pane.measuredFolderSizes(),
                                        {},
                                        {},
                                        {}},
                 [this](PaneListing::Listing& sorted) {
                     // The pane may have closed or moved to another folder while the worker
                     // sorted.
                     if (m_pane.isTornDown() || sorted.path != m_pane.currentPath())
                         return;
                     // Read when the rows land, not when the sort starts, so a selection made in
                     // the meantime survives.
                     const QSet<QString> selected = m_pane.selectedPaths();
                     m_pane.listing().adopt(sorted.presorted, true, m_pane.currentPath());
                     m_pane.reloadRows(selected, true, &sorted.presorted);
                 });
}

void PaneSorting::headerClicked(ListColumn column)
{
    const auto field = ListColumns::definition(column).sortField;
    if (!field)
        return;
    const QString key = FileSortFields::rawValue(*field);
    // Clicking the column that sorts ascending gives false, clicking it again gives true; another
    // column starts at true.
    const bool ascending = m_descriptor && m_descriptor->key == key ? !m_descriptor->isAscending : true;
    setDescriptor(SortDescriptor{key, ascending});
}

void PaneSorting::restore(const QString& path)
{
    const FileSortOrder order =
        m_pane.viewOptions().sortOrder(path, m_pane.provider()->id()).value_or(FileSortOrder::standard());
    // Without a descriptor the first restore must go on even if the order equals the initial
    // m_order, or the header would have nothing to show.
    if (order == m_order && m_descriptor)
        return;
    m_isRestoring = true;
    apply(order);
    m_isRestoring = false;
}

FileSortOrder PaneSorting::predicted(const QString& path, const FileSystemProviderPtr& provider,
                                     const NavigationIntent& intent) const
{
    // A refresh of the shown folder keeps the order in use and does not look in the store.
    if (intent.isRefresh() && path == m_pane.currentPath())
        return m_order;
    return m_pane.viewOptions().sortOrder(path, provider->id()).value_or(FileSortOrder::standard());
}

} // namespace Pallesk
