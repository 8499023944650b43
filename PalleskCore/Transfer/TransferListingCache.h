#pragma once

#include "FileItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace Pallesk {

// The folder listings a transfer's pre-count read, kept for the copy's walk, so that each folder of a server
// is listed once per transfer instead of twice. A listing is handed out once and then forgotten. Listings
// that would take the items kept past the budget are not kept, and the walk lists those folders again: a
// huge tree costs a second listing rather than its whole listing in memory. Safe from several threads.
class TransferListingCache {
public:
    explicit TransferListingCache(qsizetype itemBudget = 50'000) : m_budget(itemBudget) {}

    void setBudget(qsizetype itemBudget)
    {
        std::lock_guard lock(m_mutex);
        m_budget = itemBudget;
    }
    void keep(const QString& folderPath, QList<FileItem> children);
    [[nodiscard]] std::optional<QList<FileItem>> take(const QString& folderPath);

private:
    std::mutex m_mutex;
    QHash<QString, QList<FileItem>> m_listings;
    qsizetype m_budget;
};

} // namespace Pallesk
