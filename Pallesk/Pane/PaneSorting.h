#pragma once

#include "FileSortOrder.h"
#include "FileSystemProvider.h"
#include "ListColumn.h"
#include "NavigationIntent.h"

#include <QString>

#include <optional>

namespace Pallesk {

class PaneController;

// The pane's sort order and the list header's sort descriptor that stands for it: remembered per folder and
// provider in the view options, restored on entering a folder, and applied to the rows. A folder of 2000
// items or more is sorted on a worker (PaneListing::sort); its rows land unless a newer sort or any other
// rebuild of the rows came first, or the listing changed. Search results and the search bar's criteria keep
// their own ordering. Main thread only.
class PaneSorting {
public:
    // What the list header's sort indicator shows: the sort field's raw value and the direction.
    struct SortDescriptor {
        QString key;
        bool isAscending = true;
        friend bool operator==(const SortDescriptor&, const SortDescriptor&) = default;
    };

    explicit PaneSorting(PaneController& pane);

    [[nodiscard]] const FileSortOrder& order() const { return m_order; }
    [[nodiscard]] const std::optional<SortDescriptor>& descriptor() const { return m_descriptor; }
    void apply(const FileSortOrder& order);
    void setDirection(bool isAscending);
    // The list header's sort descriptors changed (a header click or apply).
    void setDescriptor(const SortDescriptor& descriptor);
    // A click on a column header: a sortable column sorts by its field, ascending, or flips the direction
    // when it already sorts; other columns change nothing.
    void headerClicked(ListColumn column);
    // The order stored for path (the standard one when none), without storing it again.
    void restore(const QString& path);
    // The order a navigation's listing is sorted in off the main thread: the one it is expected to have.
    [[nodiscard]] FileSortOrder predicted(const QString& path, const FileSystemProviderPtr& provider,
                                          const NavigationIntent& intent) const;

private:
    // The rows in the new sort order: on a worker for a large folder, applied when it lands.
    void sortRows();

    PaneController& m_pane;
    FileSortOrder m_order;
    std::optional<SortDescriptor> m_descriptor;
    bool m_isRestoring = false;
};

} // namespace Pallesk
