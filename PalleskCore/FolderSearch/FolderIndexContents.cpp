/*
 * Holds the records in path order behind one mutex and offers whole-step changes to the index and
 * lookups to its queries. Lookups wait for the first replace() and then copy out what they find,
 * so no caller keeps a reference into the records. Changes to a folder or a tree use the ordering:
 * whatever lies below a path forms one run starting at its prefix. Between beginCrawl and endCrawl
 * these partial changes also note their folder, so that the caller can repeat them after the
 * crawl's records have replaced everything.
 */
#include "FolderIndexContents.h"

#include "CancellationToken.h"
#include "TextMatching.h"

#include <algorithm>

namespace Pallesk {

namespace {

bool startsWith(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix);
}

} // namespace

bool FolderIndexContents::waitUntilReady(std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(m_mutex);
    while (!m_ready) {
        checkCancelled();
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Cancelling a job does not signal this condition, so the wait is cut into slices of at
        // most 100 ms and cancellation is checked between them. The loop also covers spurious
        // wakeups.
        m_readyChanged.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                          deadline - now, std::chrono::milliseconds(100)));
    }
    return true;
}

bool FolderIndexContents::isReady() const
{
    std::lock_guard lock(m_mutex);
    return m_ready;
}

QStringList FolderIndexContents::folders(const QStringList& words, qsizetype limit) const
{
    QStringList folded;
    for (const auto& word : words) {
        if (!word.isEmpty())
            folded.append(TextMatching::folded(word));
    }
    // Returns before the wait, so an empty query never blocks on a first crawl.
    if (folded.isEmpty() || limit <= 0)
        return {};
    // Has to come before the lock below, as it takes the same mutex, which can't be locked twice
    // by one thread. Its answer is ignored: when time runs out, the search uses the records there
    // are.
    waitUntilReady(firstCrawlWait);
    QStringList found;
    std::lock_guard lock(m_mutex);
    for (const auto& [path, record] : m_records) {
        if (!record.isFolder)
            continue;
        // Each word is looked for on its own, so order doesn't matter and matches may overlap:
        // "sic" and "mus" both find "music".
        const bool containsAll =
            std::all_of(folded.begin(), folded.end(),
                        [&name = record.foldedName](const QString& word) { return name.contains(word); });
        if (containsAll) {
            found.append(path);
            if (found.size() >= limit)
                break;
        }
    }
    return found;
}

QStringList FolderIndexContents::taggedPaths(const QString& tagName) const
{
    waitUntilReady(firstCrawlWait);
    QStringList found;
    std::lock_guard lock(m_mutex);
    for (const auto& [path, record] : m_records) {
        if (record.tags.contains(tagName))
            found.append(path);
    }
    return found;
}

FolderIndexRecords FolderIndexContents::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

bool FolderIndexContents::replace(FolderIndexRecords records)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // Compared before the move, which leaves the parameter unusable. Equal or empty records
        // still make the contents ready.
        changed = records != m_records;
        m_records = std::move(records);
        m_ready = true;
    }
    m_readyChanged.notify_all();
    return changed;
}

// The caller must hold m_mutex. Erases the record of the path itself and then the run of records
// below it; a path without records is no change.
bool FolderIndexContents::eraseTree(const QString& path)
{
    bool changed = m_records.erase(path) > 0;
    const QString prefix = FolderIndexPaths::below(path);
    auto it = m_records.lower_bound(prefix);
    while (it != m_records.end() && startsWith(it->first, prefix)) {
        it = m_records.erase(it);
        changed = true;
    }
    return changed;
}

bool FolderIndexContents::replaceFolder(const QString& folder,
                                        const std::optional<FolderIndexRecords>& listed,
                                        const FolderIndexRecords& below)
{
    std::lock_guard lock(m_mutex);
    // Noted even if nothing turns out to differ, since the running crawl may have read this folder
    // before its latest change.
    if (m_crawling)
        m_replacedDuringCrawl.append(folder);
    if (!listed)
        return eraseTree(folder);

    bool changed = false;
    const QString prefix = FolderIndexPaths::below(folder);
    // Collected first and erased afterwards, because eraseTree removes records that the loop's
    // iterator could be standing on.
    QStringList gone;
    for (auto it = m_records.lower_bound(prefix); it != m_records.end() && startsWith(it->first, prefix);
         ++it) {
        // No further slash after the prefix means a direct entry: below "/a/", "/a/b" is one and
        // "/a/b/c" is not. Deeper records are left alone here, as the listing says nothing about
        // them.
        const bool isDirectChild = it->first.indexOf(QLatin1Char('/'), prefix.size()) < 0;
        if (isDirectChild && !listed->contains(it->first))
            gone.append(it->first);
    }
    for (const auto& path : gone)
        changed = eraseTree(path) || changed;
    for (const auto& [path, record] : *listed) {
        const auto it = m_records.find(path);
        if (it != m_records.end() && it->second == record)
            continue;
        // A folder that became a file takes what was below it along.
        if (it != m_records.end() && it->second.isFolder && !record.isFolder)
            eraseTree(path);
        m_records.insert_or_assign(path, record);
        changed = true;
    }
    for (const auto& [path, record] : below)
        m_records.insert_or_assign(path, record);
    changed = changed || !below.empty();
    return changed;
}

bool FolderIndexContents::replaceTree(const QString& folder, const std::optional<FolderIndexRecords>& below)
{
    std::lock_guard lock(m_mutex);
    if (m_crawling)
        m_replacedDuringCrawl.append(folder);
    if (!below)
        return eraseTree(folder);
    bool changed = false;
    const QString prefix = FolderIndexPaths::below(folder);
    // Records that are the same in both stay in place, so an unchanged tree answers false. Those
    // missing or different are erased, and a different one returns with its new facts in the loop
    // below.
    for (auto it = m_records.lower_bound(prefix); it != m_records.end() && startsWith(it->first, prefix);) {
        const auto found = below->find(it->first);
        if (found != below->end() && found->second == it->second) {
            ++it;
            continue;
        }
        it = m_records.erase(it);
        changed = true;
    }
    // Whatever survived the first loop equals its new record, so try_emplace only has to fill the
    // gaps, and each insertion counts as a change.
    for (const auto& [path, record] : *below)
        changed = m_records.try_emplace(path, record).second || changed;
    return changed;
}

QSet<QString> FolderIndexContents::knownFolders(const QStringList& paths) const
{
    QSet<QString> known;
    std::lock_guard lock(m_mutex);
    for (const auto& path : paths) {
        const auto it = m_records.find(path);
        if (it != m_records.end() && it->second.isFolder)
            known.insert(path);
    }
    return known;
}

void FolderIndexContents::beginCrawl()
{
    std::lock_guard lock(m_mutex);
    m_crawling = true;
    m_replacedDuringCrawl.clear();
}

QStringList FolderIndexContents::endCrawl()
{
    std::lock_guard lock(m_mutex);
    m_crawling = false;
    // Hands the list over and leaves it empty, so a second call returns nothing.
    return std::exchange(m_replacedDuringCrawl, {});
}

} // namespace Pallesk
