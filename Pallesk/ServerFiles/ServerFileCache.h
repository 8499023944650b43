#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Pallesk {

// Local copies of server files, for applications and the preview that cannot read a server. The root is
// "Pallesk/Server Files" in the user's cache folder (made 0700: the copies may be private files). Each
// provider has a folder named by the first 8 bytes of the SHA-256 of its id in hexadecimal; below it the
// server path is mirrored, each component mapped so that it stays one name inside that folder (an empty
// component, ".", "..", a name holding NUL or starting with "%" becomes "%" and its percent-encoding).
//
// A fetch reuses a copy that is fresh for the item it is given (or one being edited). Otherwise it asks the
// server for the item as it is now (a pane's listing may be older than the file), reuses a copy fresh for
// that, else downloads it into a hidden file made exclusively in the copy's folder, held to that size, and
// renames it into place (mode 0444, the server's date). When the server's item differs from the given one,
// "Pallesk.FileSystemDidChange" is posted for its folder, so that panes list it anew. Callers that want the
// same file at the same time share one download, which runs on a thread of its own and is cancelled only
// when its last waiter leaves. Every function may be called from any thread; fetch blocks (never on the
// main thread).
class ServerFileCache {
public:
    // Bytes written so far; called on the download's thread.
    using Progress = std::function<void(qint64 receivedBytes)>;

    // The cache under the user's cache folder.
    [[nodiscard]] static ServerFileCache& shared();
    explicit ServerFileCache(QString rootPath);
    // Cancels the downloads still running and waits for their threads, which use the cache to their end.
    ~ServerFileCache();
    ServerFileCache(const ServerFileCache&) = delete;
    ServerFileCache& operator=(const ServerFileCache&) = delete;

    [[nodiscard]] const QString& rootPath() const { return m_rootPath; }
    // Deletes the whole cache; failures are ignored.
    void removeAll() const;

    // Where the copy of the item lies (computed only).
    [[nodiscard]] QString localPath(const FileItem& item, const FileSystemProvider& provider) const;
    [[nodiscard]] QString providerFolder(const FileSystemProvider& provider) const;
    // The copy when it may be used without a download: one being edited that exists, else a fresh one.
    [[nodiscard]] std::optional<QString> cachedPath(const FileItem& item,
                                                    const FileSystemProvider& provider) const;
    // Whether the copy at path matches the server's item: equal sizes where the item has one, and dates
    // less than a second apart where both have one.
    [[nodiscard]] static bool isFresh(const QString& path, const FileItem& item);
    [[nodiscard]] bool isDownloading(const FileItem& item, const FileSystemProvider& provider) const;
    // How many callers wait for the item's running download (0 when none runs).
    [[nodiscard]] int waitingCount(const FileItem& item, const FileSystemProvider& provider) const;

    // A usable local copy and the server's item it stands for: the given item when a copy fresh for it was
    // used, else the item as the server answered it when the download began (its path the given one's).
    struct Copy {
        QString path;
        FileItem item;
    };

    // A usable local copy, downloaded when needed. Throws the provider's errors, FileSystemProviderError for
    // local failures, TransferError::openEndedEarly when the file ends before the size it had as the
    // download began, and CancellationError when the calling job is cancelled.
    Copy fetchCopy(const FileItem& item, const FileSystemProviderPtr& provider, Progress progress = {});
    // fetchCopy's path.
    QString fetch(const FileItem& item, const FileSystemProviderPtr& provider, Progress progress = {});

    // Whether a local copy is being edited (installed by the editor); absent: none is.
    std::function<bool(const QString& localPath)> isEditing;

    // One server path component as a local name.
    [[nodiscard]] static QString localName(const QString& component);

private:
    struct Download;

    void runDownload(const std::shared_ptr<Download>& download, const QString& key, const FileItem& item,
                     const FileSystemProviderPtr& provider);
    // The server's item at the listed item's path, as it is now.
    [[nodiscard]] static FileItem currentItem(const FileItem& listed, FileSystemProvider& provider);
    void download(const FileItem& item, FileSystemProvider& provider, const QString& destination,
                  const Progress& progress) const;

    QString m_rootPath;
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Download>> m_downloads;
    std::condition_variable m_downloadEnded;
    int m_runningDownloads = 0;
};

} // namespace Pallesk
