#pragma once

#include "FileItem.h"

#include <QCache>
#include <QImage>
#include <QString>

#include <optional>

namespace Pallesk {

// The one thumbnail cache of the process, shared by the list, icon and column views of every pane. Entries
// are keyed by path, modification date and size, so a changed file never shows an old thumbnail; the cache
// holds at most costLimit bytes of image data and drops the least recently used entries beyond that. Main
// thread only.
class ThumbnailCache {
public:
    static constexpr qint64 defaultCostLimit = 96LL * 1024 * 1024;

    static ThumbnailCache& shared();

    explicit ThumbnailCache(qint64 costLimit = defaultCostLimit);

    // The item's path, "|", its modification date in seconds since 1 January 2001 (shortest exact decimal,
    // 0 without a date), "|", its size in bytes (0 without a size).
    [[nodiscard]] static QString key(const FileItem& item);

    [[nodiscard]] std::optional<QImage> image(const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const { return m_images.contains(key); }
    // An image larger than the whole limit is not kept.
    void insert(const QString& key, const QImage& image);
    void clear() { m_images.clear(); }

    [[nodiscard]] qint64 costLimit() const { return m_images.maxCost(); }
    [[nodiscard]] qint64 totalCost() const { return m_images.totalCost(); }

private:
    QCache<QString, QImage> m_images;
};

} // namespace Pallesk
