#pragma once

#include "FolderIndexRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace Pallesk {

// The records of the folder index, shared by the index (which fills them) and its queries, which run on
// workers and may outlive the index. Every function is safe from any thread; none reads the disk. Queries
// wait until the records are ready (a saved copy loaded or a crawl ended), at most firstCrawlWait, and
// answer from whatever is there after that.
class FolderIndexContents {
public:
    static constexpr std::chrono::seconds firstCrawlWait{10};

    // The folders whose folded names contain every word (TextMatching: case, diacritics and compatibility
    // forms fold; every character, "*", "?" and "\" too, is literal), in path order, at most limit of them.
    // No words give nothing. Throws CancellationError when the current job is cancelled while waiting.
    [[nodiscard]] QStringList folders(const QStringList& words, qsizetype limit) const;
    // The paths of the items carrying a tag of that exact name, in path order. Throws CancellationError
    // when the current job is cancelled while waiting.
    [[nodiscard]] QStringList taggedPaths(const QString& tagName) const;

    // Waits until the records are ready or the time is up (in slices, checking the current job's
    // cancellation); answers whether they are.
    bool waitUntilReady(std::chrono::milliseconds limit) const;
    [[nodiscard]] bool isReady() const;
    [[nodiscard]] FolderIndexRecords snapshot() const;

    // Replaces every record and makes the contents ready; answers whether anything changed.
    bool replace(FolderIndexRecords records);
    // Replaces what lies directly in folder by listed (absent: the folder is gone, and it goes with
    // everything below it). Entries no longer listed go with everything below them; `below` adds the records
    // under folders that are new in the listing. Answers whether anything changed.
    bool replaceFolder(const QString& folder, const std::optional<FolderIndexRecords>& listed,
                       const FolderIndexRecords& below);
    // Replaces everything below folder by below; absent: the folder goes too. Answers whether anything
    // changed.
    bool replaceTree(const QString& folder, const std::optional<FolderIndexRecords>& below);
    // Which of the paths are known folders.
    [[nodiscard]] QSet<QString> knownFolders(const QStringList& paths) const;

    // While a crawl runs, the folders replaced meanwhile are kept, as the crawl's records may predate them;
    // endCrawl() hands them over so that they can be read again.
    void beginCrawl();
    [[nodiscard]] QStringList endCrawl();

private:
    bool eraseTree(const QString& path);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_readyChanged;
    FolderIndexRecords m_records;
    bool m_ready = false;
    bool m_crawling = false;
    QStringList m_replacedDuringCrawl;
};

} // namespace Pallesk
