/*
 * Sorts a growing result list step by step. update() keeps its last inputs beside the sorted list
 * and compares the new inputs with them to choose between keeping, merging and sorting afresh.
 */
#include "SearchResultsOrder.h"

#include <algorithm>
#include <iterator>

namespace Pallesk {

// Compares item by item, so a changed, removed or reordered earlier item also forces a fresh sort.
bool SearchResultsOrder::extendsLastResults(const QList<FileItem>& results) const
{
    if (results.size() < m_results.size())
        return false;
    for (qsizetype index = 0; index < m_results.size(); ++index) {
        if (results.at(index) != m_results.at(index))
            return false;
    }
    return true;
}

const QList<FileItem>& SearchResultsOrder::update(const QList<FileItem>& results, const FileSortOrder& order,
                                                  const QHash<QString, qint64>& measuredFolderSizes)
{
    const bool continues = !m_results.isEmpty() && order == m_order &&
                           measuredFolderSizes == m_measuredFolderSizes && extendsLastResults(results);
    if (!continues) {
        // When the list continues but has not grown, neither branch runs and m_sorted stands.
        m_sorted = order.sort(results, measuredFolderSizes);
    } else if (results.size() > m_results.size()) {
        // With b, d known and a, c new, only a, c is sorted, then merged into a, b, c, d.
        const QList<FileItem> added = order.sort(results.mid(m_results.size()), measuredFolderSizes);
        QList<FileItem> merged;
        merged.reserve(results.size());
        // Earlier items go first among equals, as a stable sort of the whole list puts them.
        std::merge(
            m_sorted.begin(), m_sorted.end(), added.begin(), added.end(), std::back_inserter(merged),
            [&](const FileItem& a, const FileItem& b) { return order.precedes(a, b, measuredFolderSizes); });
        m_sorted = std::move(merged);
    }
    // Stored last, because the comparison and mid() above need the previous results.
    m_results = results;
    m_order = order;
    m_measuredFolderSizes = measuredFolderSizes;
    return m_sorted;
}

void SearchResultsOrder::clear()
{
    // Empty results are enough to make the next update() sort afresh; order and sizes can stay.
    m_results.clear();
    m_sorted.clear();
}

} // namespace Pallesk
