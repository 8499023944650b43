#pragma once

#include "FileItem.h"
#include "FileSortOrder.h"

#include <QHash>
#include <QList>

namespace Pallesk {

// Keeps a search's results in the pane's sort order while they grow. A search publishes ever longer lists
// that begin with the items it published before, so only the new items are sorted and merged into the
// order already made; anything else (another order, a refresh that dropped items) is sorted afresh.
class SearchResultsOrder {
public:
    // The results in the sort order: the same list a stable sort of all of them gives.
    const QList<FileItem>& update(const QList<FileItem>& results, const FileSortOrder& order,
                                  const QHash<QString, qint64>& measuredFolderSizes = {});

    [[nodiscard]] const QList<FileItem>& sorted() const { return m_sorted; }
    void clear();

private:
    [[nodiscard]] bool extendsLastResults(const QList<FileItem>& results) const;

    QList<FileItem> m_results;
    QList<FileItem> m_sorted;
    FileSortOrder m_order;
    QHash<QString, qint64> m_measuredFolderSizes;
};

} // namespace Pallesk
