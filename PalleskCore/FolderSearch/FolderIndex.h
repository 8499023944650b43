#pragma once

#include "FolderIndexContents.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Pallesk {

class MountTableWatcher;
struct MountTableEntry;

// How a FolderIndex is set up.
struct FolderIndexOptions {
    // The folders to index; absent: the whole computer ("/"), or none when QStandardPaths' test mode is on.
    std::optional<QStringList> roots;
    // The cache folder holding "Pallesk/Folder Index"; empty: the generic cache location.
    QString cacheFolder;
    // The wall-clock date (UTC) that ages the saved copy; called on workers too. Empty: the system's.
    std::function<QDateTime()> now;
    std::chrono::milliseconds refreshInterval = std::chrono::hours(1);
    // How long rereads wait before the records are saved again.
    std::chrono::milliseconds saveDelay = std::chrono::seconds(30);
};

// The index of this computer's folders (path and folded name) and tagged items (path and tag names) that
// folder search and tag browsing ask instead of walking the disk. It covers the roots ("/" and the mounts a
// whole-computer search enters) with hidden folders and links skipped, and never file names or contents.
//
// start() loads the saved copy ("Pallesk/Folder Index" in the cache folder), which serves queries at once; it
// crawls when there is none, when it is unreadable, covers other roots or is older than the refresh interval
// (an hour), and then once per interval. A crawl walks every root on a thread of its own at idle I/O
// priority, replaces the records in one step, saves them (atomically) and ends with crawlFinished. Between
// crawls it reads again at once the folders it is told of (rereadFolders: their own entries, and whatever
// lies below folders that are new there), and the mount points that came or went. Records change only in
// whole steps, each followed by changed(); queries run on workers against contents(), waiting at most 10 s
// for a first crawl. Lives on the main thread.
class FolderIndex : public QObject {
    Q_OBJECT
public:
    using Options = FolderIndexOptions;

    explicit FolderIndex(Options options = {}, QObject* parent = nullptr);
    ~FolderIndex() override;

    void start();
    // Crawls now; a crawl asked for while one runs follows it.
    void crawl();
    // Reads these folders again (those outside the roots, hidden or on mounts the index skips are ignored);
    // done, when given, runs on this thread afterwards, changed or not (not when the index is gone first).
    void rereadFolders(const QStringList& folders, std::function<void()> done = nullptr);
    // Rereads the folders of every "Pallesk.FileSystemDidChange" of the "local" provider from now on.
    void followFileSystemChanges();
    // Reads again, whole, the folders where the watcher's mounts came or went.
    void follow(MountTableWatcher& watcher);

    [[nodiscard]] std::shared_ptr<FolderIndexContents> contents() const { return m_contents; }
    [[nodiscard]] QStringList roots() const { return m_roots; }
    [[nodiscard]] QString savedIndexPath() const { return m_savedPath; }
    [[nodiscard]] bool isCrawling() const { return m_crawlRunning; }

Q_SIGNALS:
    void crawlFinished();
    void changed();

private:
    void crawlEnded(bool changed, const QStringList& replacedMeanwhile);
    void rereadTrees(const QStringList& folders);
    void recordsChanged();
    void saveSoon();

    QStringList m_roots;
    QString m_savedPath;
    std::function<QDateTime()> m_now;
    std::chrono::milliseconds m_refreshInterval;
    std::shared_ptr<FolderIndexContents> m_contents;
    std::shared_ptr<std::mutex> m_rereadLock;
    QTimer m_refresh;
    QTimer m_save;
    QSet<QByteArray> m_mountPoints;
    std::function<void()> m_cancelCrawl;
    bool m_started = false;
    bool m_crawlRunning = false;
    bool m_crawlAgain = false;
};

} // namespace Pallesk
