#pragma once

#include "FileItem.h"

#include <QString>

#include <optional>

namespace Pallesk {

// What the preview window shows for one selected item: a local file (the item itself on this computer, or
// the cached copy of a server file), or a placeholder title when there is nothing local to show.
struct PreviewItem {
    enum class Kind { localFile, placeholder };

    Kind kind = Kind::placeholder;
    FileItem item;
    // The local file shown (localFile only).
    QString localPath;
    // The text shown instead of a preview (placeholder only).
    QString title;
    // A server file that is downloaded into the cache first; the preview shows the placeholder meanwhile.
    bool needsDownload = false;

    friend bool operator==(const PreviewItem&, const PreviewItem&) = default;
};

namespace PreviewItems {

// A server file of up to this size (250 MiB) that is not cached yet is downloaded for its preview.
inline constexpr qint64 downloadLimit = 262'144'000;

// The preview of an item: local items in place; a server item from its cached copy when there is one; an
// uncached server folder as a placeholder with its name; an uncached file of unknown size or up to the limit
// as a placeholder while it downloads; a larger one as a placeholder that says it is too large.
[[nodiscard]] PreviewItem choose(const FileItem& item, bool providerIsLocal,
                                 const std::optional<QString>& cachedCopyPath);

} // namespace PreviewItems

} // namespace Pallesk
