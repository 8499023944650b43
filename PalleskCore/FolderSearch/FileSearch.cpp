/*
 * Runs one search and reports it to its owner through onUpdate. start() picks the way once: a
 * local provider is walked by FolderScan, another one streams its items, which are matched here.
 * Both run on a thread of their own and reach the FileSearch object through FileSearchDelivery,
 * whose work runs on the search's thread. Interim results are published first, then a finished
 * set, cut to resultLimit. stop() ends all this for good.
 */
#include "FileSearch.h"

#include "CancellationToken.h"
#include "Error.h"
#include "FolderScan.h"
#include "Jobs.h"
#include "ProviderPath.h"
#include "SearchedFileSystems.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <mutex>

namespace Pallesk {

namespace {

// Publications while results come in are at least this far apart.
constexpr qint64 publicationIntervalMilliseconds = 300;

// Filled on the listing thread and moved into the last delivery. A failure keeps the matches found
// before it, and more than resultLimit matches mean that the result was cut.
struct ListingOutcome {
    QList<FileItem> matches;
    qint64 examinedCount = 0;
    std::optional<QString> failureMessage;
};

// One item() call per path, in order; paths that cannot be read drop out.
QList<FileItem> loadItems(FileSystemProvider& provider, const QStringList& paths)
{
    QList<FileItem> items;
    for (const QString& path : paths) {
        try {
            items.append(provider.item(path));
        } catch (...) {
        }
    }
    return items;
}

// Each distinct parent folder listed once; the items of the paths that are still listed there.
QList<FileItem> relistItems(FileSystemProvider& provider, const QStringList& paths)
{
    QStringList parents;
    for (const QString& path : paths) {
        if (const auto parent = ProviderPath::parent(path); parent && !parents.contains(*parent))
            parents.append(*parent);
    }
    // A folder that can't be listed adds nothing, so its items drop out of the refreshed results.
    // Ten paths in two folders cost two listings rather than ten calls.
    QHash<QString, FileItem> listed;
    for (const QString& parent : parents) {
        try {
            for (const FileItem& item : provider.contentsOfFolder(parent))
                listed.insert(item.path, item);
        } catch (...) {
        }
    }
    // A second pass over the paths restores their order, which the hash doesn't keep.
    QList<FileItem> items;
    for (const QString& path : paths) {
        if (const auto found = listed.constFind(path); found != listed.constEnd())
            items.append(*found);
    }
    return items;
}

} // namespace

namespace Detail {

// Hands work from the search's threads to the search on its own thread; nothing once the search stopped.
// Posting and stopping take the same lock, so nothing is ever posted to a search that is gone (and what was
// posted before goes with the search's own pending events).
class FileSearchDelivery {
public:
    explicit FileSearchDelivery(FileSearch* search) : m_search(search) {}

    // May be called from a worker thread. The pointer is checked when the work is posted, not when
    // it runs: work already queued can still run after stop(), so the posted work has to check
    // m_isStopped itself or go through publish().
    void post(std::function<void(FileSearch&)> work)
    {
        std::lock_guard lock(m_mutex);
        if (!m_search)
            return;
        FileSearch* search = m_search;
        Jobs::deliver(search, [search, work = std::move(work)] { work(*search); });
    }

    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_search = nullptr;
    }

private:
    std::mutex m_mutex;
    FileSearch* m_search;
};

} // namespace Detail

FileSearch::FileSearch(FileSearchQuery query, QString folderPath, FileSystemProviderPtr provider,
                       QObject* parent)
    : QObject(parent), m_query(std::move(query)), m_folderPath(std::move(folderPath)),
      m_provider(std::move(provider)), m_delivery(std::make_shared<Detail::FileSearchDelivery>(this))
{}

FileSearch::~FileSearch()
{
    stop();
}

void FileSearch::start()
{
    if (m_hasStarted || m_isStopped)
        return;
    m_hasStarted = true;
    // Without an index to ask, every local search is a walk of the disk.
    if (m_provider->isLocal()) {
        m_method = Method::scan;
        runScan();
    } else {
        m_method = Method::listing;
        runListing();
    }
}

// Can be called twice and can't be undone. The flag silences work already queued, detach() blocks
// new work, and the cancelled token tells the worker to end. Clearing onUpdate also releases
// whatever the callback captured.
void FileSearch::stop()
{
    m_isStopped = true;
    m_delivery->detach();
    m_job.cancel();
    m_job = {};
    onUpdate = nullptr;
}

FileSearch::Results FileSearch::makeResults(QList<FileItem> items, bool isFinished, bool isTruncated) const
{
    Results results;
    results.items = std::move(items);
    results.method = m_method.value_or(Method::scan);
    results.isFinished = isFinished;
    results.isTruncated = isTruncated;
    return results;
}

void FileSearch::publish(Results results)
{
    if (m_isStopped)
        return;
    m_results = std::move(results);
    if (onUpdate) {
        const auto callback = onUpdate; // the owner may stop the search from inside
        callback(*m_results);
    }
}

// Replaces the whole index. If a path occurs twice, the first item is kept, where a plain insert()
// would leave the last.
void FileSearch::indexItems(const QList<FileItem>& items)
{
    m_itemsByPath.clear();
    m_itemsByPath.reserve(items.size());
    for (const FileItem& item : items) {
        if (!m_itemsByPath.contains(item.path))
            m_itemsByPath.insert(item.path, item);
    }
}

void FileSearch::runScan()
{
    const bool wholeComputer = m_query.scope == FileSearchQuery::Scope::thisMac;
    const QString root = wholeComputer ? ProviderPath::root() : m_folderPath;
    // The handle and the thread share this token, so cancelling m_job reaches the walk. The thread
    // captures copies and the delivery, not the search.
    const CancellationToken token;
    m_job = JobHandle(token);
    Jobs::startThread(token, [delivery = m_delivery, provider = m_provider, query = m_query, root,
                              wholeComputer] {
        const SearchedFileSystems::Rules rules(SearchedFileSystems::currentMounts(), wholeComputer);
        FolderScan::run(root, query, rules, *provider, resultLimit, [&delivery](QList<FileItem> batch) {
            delivery->post([batch = std::move(batch)](FileSearch& search) { search.scanDidDeliver(batch); });
            return !isCurrentJobCancelled();
        });
        // Posted even when the walk was cut short; m_scanConsumed keeps it from finishing a second
        // time after scanDidDeliver() has already done so.
        delivery->post([](FileSearch& search) {
            if (!search.m_isStopped && !search.m_scanConsumed)
                search.finishScan();
        });
    });
}

void FileSearch::scanDidDeliver(QList<FileItem> batch)
{
    if (m_isStopped || m_scanConsumed)
        return;
    m_scanMatches.append(std::move(batch));
    // One match beyond the limit is kept as proof that there are more: if the limit were 100, 100
    // matches would be complete and 101 truncated.
    if (m_scanMatches.size() > resultLimit + 1)
        m_scanMatches.resize(resultLimit + 1);
    const bool isTruncated = m_scanMatches.size() > resultLimit;
    publish(
        makeResults(m_scanMatches.first(std::min(m_scanMatches.size(), resultLimit)), false, isTruncated));
    // There is no need to wait for the walk to end: finishing here marks the scan consumed, and
    // batches still queued are then ignored.
    if (isTruncated) {
        m_job.cancel();
        finishScan();
    }
}

// The truncation flag has to be worked out before the matches are cleared, and the index is built
// before publishing so that it fits the results the callback sees.
void FileSearch::finishScan()
{
    m_scanConsumed = true;
    const bool isTruncated = m_scanMatches.size() > resultLimit;
    QList<FileItem> items = m_scanMatches.first(std::min(m_scanMatches.size(), resultLimit));
    m_scanMatches.clear();
    indexItems(items);
    publish(makeResults(std::move(items), true, isTruncated));
}

void FileSearch::runListing()
{
    const CancellationToken token;
    m_job = JobHandle(token);
    Jobs::startThread(
        token, [delivery = m_delivery, provider = m_provider, query = m_query, folder = m_folderPath] {
            ListingOutcome outcome;
            // Taken once, so all items are matched against the same moment.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            QElapsedTimer sincePublication;
            try {
                const FileItemBatchStream stream = provider->searchItems(folder);
                while (const auto batch = stream->next()) {
                    outcome.examinedCount += batch->size();
                    for (const FileItem& item : *batch) {
                        if (item.path != folder && query.matches(item, now))
                            outcome.matches.append(item);
                    }
                    // Checked after a whole batch, so the list can go past the limit by more than
                    // one; the final delivery cuts it. No interim set is sent here, since the
                    // final one follows at once.
                    if (outcome.matches.size() > resultLimit)
                        break;
                    // The timer isn't valid until first started, so the first batch is published
                    // at once. After that, batches arriving 100 and 250 ms later wait, and one at
                    // 320 ms sends all matches so far.
                    if (!sincePublication.isValid() ||
                        sincePublication.elapsed() >= publicationIntervalMilliseconds) {
                        delivery->post(
                            [items = outcome.matches, examined = outcome.examinedCount](FileSearch& search) {
                                Results results = search.makeResults(items, false, false);
                                results.examinedCount = examined;
                                search.publish(std::move(results));
                            });
                        sincePublication.start();
                    }
                }
            } catch (const CancellationError&) {
                return;
            } catch (const std::exception& error) {
                // An error thrown after cancellation is dropped; otherwise its text goes out with
                // the matches found so far.
                if (isCurrentJobCancelled())
                    return;
                outcome.failureMessage = errorDescription(error);
            }
            if (isCurrentJobCancelled())
                return;
            delivery->post([outcome = std::move(outcome)](FileSearch& search) mutable {
                if (search.m_isStopped)
                    return;
                const bool isTruncated = outcome.matches.size() > resultLimit;
                QList<FileItem> items = outcome.matches.first(std::min(outcome.matches.size(), resultLimit));
                search.indexItems(items);
                Results results = search.makeResults(std::move(items), true, isTruncated);
                results.examinedCount = outcome.examinedCount;
                results.failureMessage = outcome.failureMessage;
                search.publish(std::move(results));
            });
        });
}

// Reloads the items of the last published set and does nothing before the first one. Files that
// are gone drop out, while the flags, counts and message are taken from the snapshot made here.
void FileSearch::refreshResults()
{
    if (!m_results || m_isStopped)
        return;
    QStringList paths;
    paths.reserve(m_results->items.size());
    for (const FileItem& item : m_results->items)
        paths.append(item.path);
    // Not cancelled by stop(): its answer is simply not taken then.
    Jobs::startOnPool(CancellationToken(),
                      [delivery = m_delivery, provider = m_provider, paths, snapshot = *m_results]() mutable {
                          QList<FileItem> items = provider->isLocal() ? loadItems(*provider, paths)
                                                                      : relistItems(*provider, paths);
                          delivery->post([snapshot = std::move(snapshot),
                                          items = std::move(items)](FileSearch& search) mutable {
                              if (search.m_isStopped)
                                  return;
                              search.indexItems(items);
                              snapshot.items = std::move(items);
                              search.publish(std::move(snapshot));
                          });
                      });
}

} // namespace Pallesk
