/*
 * Derives answers about the selection, the provider and the other pane from the host's virtual
 * getters, so each call reflects the pane's present state.
 */
#include "PaneCommandHost.h"

#include "TransferQueue.h"

namespace Pallesk {

QSet<QString> PaneCommandHost::loadedItemNames() const
{
    // This default sees only the displayed rows; a pane whose filter hides items has to override
    // it.
    QSet<QString> names;
    for (const FileItem& item : items())
        names.insert(item.name);
    return names;
}

QList<FileItem> PaneCommandHost::selectedItems() const
{
    const auto rows = items();
    QList<FileItem> selected;
    for (const int row : selectedRows()) {
        // Row numbers outside the list are skipped: with 3 rows, selected rows 1 and 5 give one
        // item.
        if (row >= 0 && row < rows.size())
            selected.append(rows.at(row));
    }
    return selected;
}

QStringList PaneCommandHost::selectedItemPaths() const
{
    QStringList paths;
    for (const auto& item : selectedItems())
        paths.append(item.path);
    return paths;
}

TransferQueue& PaneCommandHost::transferQueue() const
{
    return TransferQueue::shared();
}

bool PaneCommandHost::isManaged() const
{
    return provider()->listsManagedObjects();
}

bool PaneCommandHost::filesAllowed() const
{
    return !provider()->forbidsFiles(currentPath());
}

bool PaneCommandHost::otherPaneReceivesTransfers() const
{
    const PaneCommandHost* other = otherPane();
    return other && !other->isTaggedItemsRoot() && !other->hasFileSearch() && !other->isReadOnly() &&
           !other->isManaged();
}

} // namespace Pallesk
