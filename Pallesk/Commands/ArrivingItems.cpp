/*
 * On each queue notification, update() picks the jobs writing directly into the pane's folder,
 * derives a fraction per path and a list of placeholder rows from them, and compares both with the
 * stored ones. Only a difference is stored and signalled. The static functions make the same
 * selection from a job list passed in and leave the stored state alone.
 */
#include "ArrivingItems.h"

#include "NotificationCenter.h"
#include "PaneCommandHost.h"
#include "ProviderPath.h"
#include "TransferQueue.h"

#include <algorithm>

namespace Pallesk {

// Whether to use the shared queue is settled here, once. A queue that was given and later
// destroyed turns the QPointer null and then reads as having no jobs, instead of switching to the
// shared queue.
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

QList<TransferJobPtr> ArrivingItems::arrivingJobs(const QList<TransferJobPtr>& jobs,
                                                  const QString& providerID, const QString& folderPath)
{
    using Kind = TransferJob::State::Kind;
    QList<TransferJobPtr> arriving;
    for (const auto& job : jobs) {
        if (!job->state.isOneOf({Kind::running, Kind::paused}))
            continue;
        const auto* request = job->transferRequest();
        const auto& path = job->progress.arrivingItemPath;
        if (!request || !path || request->destinationProvider->id() != providerID)
            continue;
        // Only direct children count: for the folder /a, an item arriving at /a/b is kept and one
        // at /a/b/c is not.
        if (ProviderPath::parent(*path) != folderPath)
            continue;
        arriving.append(job);
    }
    return arriving;
}

QHash<QString, double> ArrivingItems::currentProgress(const QList<TransferJobPtr>& jobs,
                                                      const QString& providerID, const QString& folderPath)
{
    return progressOf(arrivingJobs(jobs, providerID, folderPath));
}

QList<FileItem> ArrivingItems::currentPlaceholders(const QList<TransferJobPtr>& jobs,
                                                   const QString& providerID, const QString& folderPath)
{
    return placeholdersOf(arrivingJobs(jobs, providerID, folderPath));
}

// Dereferences arrivingItemPath unchecked, as placeholdersOf does, so the list must have passed
// through arrivingJobs, which drops jobs without a path.
QHash<QString, double> ArrivingItems::progressOf(const QList<TransferJobPtr>& arriving)
{
    QHash<QString, double> progress;
    for (const auto& job : arriving) {
        const auto total = job->progress.arrivingItemTotalBytes;
        // 50 of 200 bytes gives 0.25. A total of zero gives 0 instead of a division by zero, and a
        // count beyond the total, such as 120 of 100, is held at 1.
        const double fraction =
            total > 0 ? std::min(1.0, double(job->progress.arrivingItemCompletedBytes) / double(total)) : 0.0;
        // When two jobs write the same path the later one overwrites the fraction, matching the
        // row that placeholdersOf keeps.
        progress.insert(*job->progress.arrivingItemPath, fraction);
    }
    return progress;
}

QList<FileItem> ArrivingItems::placeholdersOf(const QList<TransferJobPtr>& arriving)
{
    QList<FileItem> placeholders;
    QHash<QString, qsizetype> places;
    for (const auto& job : arriving) {
        const TransferProgress& progress = job->progress;
        const QString& path = *progress.arrivingItemPath;
        const QString name = ProviderPath::lastComponent(path);
        const bool isFolder = progress.arrivingItemIsFolder;
        // A total of zero leaves the size absent, so the row does not claim to be an empty file; a
        // folder gets no size even when its total is known.
        const auto size = !isFolder && progress.arrivingItemTotalBytes > 0
                              ? std::optional<qint64>(progress.arrivingItemTotalBytes)
                              : std::nullopt;
        FileItem placeholder(path, name, isFolder, false, false, name.startsWith(QLatin1Char('.')), size,
                             std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt);
        // A later job writing the same path replaces an earlier one, in the earlier one's place.
        if (const auto place = places.constFind(path); place != places.cend()) {
            placeholders[*place] = std::move(placeholder);
        } else {
            // The size before the append is the index the new row is about to get.
            places.insert(path, placeholders.size());
            placeholders.append(std::move(placeholder));
        }
    }
    return placeholders;
}

void ArrivingItems::update()
{
    const auto arriving = arrivingJobs(m_jobs(), m_host.provider()->id(), m_host.currentPath());
    auto current = progressOf(arriving);
    auto placeholders = placeholdersOf(arriving);
    if (current == m_progressByPath && placeholders == m_placeholders)
        return;
    QSet<QString> changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        changed.insert(it.key());
    // The old paths are needed too: an item that has just finished is missing from current, and
    // its row would otherwise keep showing the last fraction.
    for (auto it = m_progressByPath.cbegin(); it != m_progressByPath.cend(); ++it)
        changed.insert(it.key());
    // Both key sets are taken before current is moved into the member, as the old keys are gone
    // afterwards.
    const auto oldKeys = QSet<QString>(m_progressByPath.keyBegin(), m_progressByPath.keyEnd());
    const auto newKeys = QSet<QString>(current.keyBegin(), current.keyEnd());
    m_progressByPath = std::move(current);
    m_placeholders = std::move(placeholders);
    Q_EMIT progressChanged();

    QList<int> rows;
    const auto items = m_host.items();
    for (int row = 0; row < items.size(); ++row) {
        if (changed.contains(items.at(row).path))
            rows.append(row);
    }
    // Going from {a} to {a, b} passes true; a alone going from 0.2 to 0.4 passes false.
    if (!rows.isEmpty())
        Q_EMIT rowsNeedRefresh(rows, oldKeys != newKeys);
}

} // namespace Pallesk
