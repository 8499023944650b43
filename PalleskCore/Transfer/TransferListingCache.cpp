#include "TransferListingCache.h"

namespace Pallesk {

void TransferListingCache::keep(const QString& folderPath, QList<FileItem> children)
{
    std::lock_guard lock(m_mutex);
    // An empty folder is kept too (it costs nothing and spares a request); the budget counts items only.
    if (children.size() > m_budget)
        return;
    m_budget -= children.size();
    m_listings.insert(folderPath, std::move(children));
}

std::optional<QList<FileItem>> TransferListingCache::take(const QString& folderPath)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_listings.find(folderPath);
    if (found == m_listings.end())
        return std::nullopt;
    auto children = std::move(*found);
    m_listings.erase(found);
    m_budget += children.size();
    return children;
}

} // namespace Pallesk
