#include "ArrivingItems.h"

#include "NotificationCenter.h"
#include "PaneCommandHost.h"
#include "ProviderPath.h"
#include "TransferQueue.h"

#include <algorithm>

namespace Pallesk {

ArrivingItems::ArrivingItems(PaneCommandHost& host, TransferQueue* queue, QObject* parent)
    : ArrivingItems(host, JobsSource([queue = QPointer<TransferQueue>(queue), shared = queue == nullptr] {
                        if (shared)
                            return TransferQueue::shared().jobs();
                        return queue ? queue->jobs() : QList<TransferJobPtr>{};
                    }),
                    parent)
{}

ArrivingItems::ArrivingItems(PaneCommandHost& host, JobsSource jobs, QObject* parent)
    : QObject(parent), m_host(host), m_jobs(std::move(jobs))
{
    NotificationCenter::shared().observe(Notifications::transferQueueDidChange, this,
                                         [this](const Notification&) { update(); });
}

std::optional<double> ArrivingItems::progress(const QString& path) const
{
    const auto found = m_progressByPath.constFind(path);
    if (found == m_progressByPath.cend())
        return std::nullopt;
    return *found;
}

QHash<QString, double> ArrivingItems::currentProgress(const QList<TransferJobPtr>& jobs,
                                                      const QString& providerID, const QString& folderPath)
{
    using Kind = TransferJob::State::Kind;
    QHash<QString, double> progress;
    for (const auto& job : jobs) {
        if (!job->state.isOneOf({Kind::running, Kind::paused}))
            continue;
        const auto* request = job->transferRequest();
        const auto& arriving = job->progress.arrivingItemPath;
        if (!request || !arriving || request->destinationProvider->id() != providerID)
            continue;
        if (ProviderPath::parent(*arriving) != folderPath)
            continue;
        const auto total = job->progress.arrivingItemTotalBytes;
        const double fraction =
            total > 0 ? std::min(1.0, double(job->progress.arrivingItemCompletedBytes) / double(total)) : 0.0;
        progress.insert(*arriving, fraction);
    }
    return progress;
}

void ArrivingItems::update()
{
    auto current = currentProgress(m_jobs(), m_host.provider()->id(), m_host.currentPath());
    if (current == m_progressByPath)
        return;
    QSet<QString> changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        changed.insert(it.key());
    for (auto it = m_progressByPath.cbegin(); it != m_progressByPath.cend(); ++it)
        changed.insert(it.key());
    const auto oldKeys = QSet<QString>(m_progressByPath.keyBegin(), m_progressByPath.keyEnd());
    const auto newKeys = QSet<QString>(current.keyBegin(), current.keyEnd());
    m_progressByPath = std::move(current);
    Q_EMIT progressChanged();

    QList<int> rows;
    const auto items = m_host.items();
    for (int row = 0; row < items.size(); ++row) {
        if (changed.contains(items.at(row).path))
            rows.append(row);
    }
    if (!rows.isEmpty())
        Q_EMIT rowsNeedRefresh(rows, oldKeys != newKeys);
}

} // namespace Pallesk
