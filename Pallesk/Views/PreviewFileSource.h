#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// What the preview needs of the server-file cache: the usable cached copy of a server item, whether a
// download of it is already running, and a download into the cache. The launch fills the shared source from
// the server-file cache.
struct PreviewFileSource {
    // The local path of a usable cached copy; absent when there is none.
    std::function<std::optional<QString>(const FileItem&, const FileSystemProviderPtr&)> cachedCopy;
    std::function<bool(const FileItem&, const FileSystemProviderPtr&)> isDownloading;
    // Blocking, on a worker: downloads the item into the cache and answers the copy's path, reporting the
    // bytes received so far (from the download's thread); throws when it fails, CancellationError when the
    // current job is cancelled.
    using Progress = std::function<void(qint64 receivedBytes)>;
    std::function<QString(const FileItem&, const FileSystemProviderPtr&, const Progress&)> download;

    [[nodiscard]] static PreviewFileSource& shared();
};

} // namespace Pallesk
