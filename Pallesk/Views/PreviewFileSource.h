#pragma once

#include "FileItem.h"
#include "FileSystemProvider.h"

#include <QString>

#include <functional>
#include <optional>

namespace Pallesk {

// What the preview needs of the server-file cache: the usable cached copy of a server item, whether a
// download of it is already running, and a download into the cache. Until the server-file cache is part of
// the application the shared source has no copies and downloads nothing.
struct PreviewFileSource {
    // The local path of a usable cached copy; absent when there is none.
    std::function<std::optional<QString>(const FileItem&, const FileSystemProviderPtr&)> cachedCopy;
    std::function<bool(const FileItem&, const FileSystemProviderPtr&)> isDownloading;
    // Blocking, on a worker: downloads the item into the cache and answers the copy's path; throws when it
    // fails, CancellationError when the current job is cancelled.
    std::function<QString(const FileItem&, const FileSystemProviderPtr&)> download;

    [[nodiscard]] static PreviewFileSource& shared();
};

} // namespace Pallesk
