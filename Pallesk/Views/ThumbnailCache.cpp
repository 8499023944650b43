/*
 * Stores images in a QCache whose costs are byte counts, under text keys built from a file's
 * facts; a changed file gets a new key, and its old entry stays until it is evicted.
 */
#include "ThumbnailCache.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

namespace Pallesk {

namespace {

qint64 referenceDateMilliseconds()
{
    static const qint64 reference =
        QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return reference;
}

} // namespace

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache(qint64 costLimit)
{
    m_images.setMaxCost(costLimit);
}

QString ThumbnailCache::key(const FileItem& item)
{
    QString date = QStringLiteral("0");
    if (item.modifiedAt && item.modifiedAt->isValid()) {
        // A file "/a/b.png" of 2048 bytes, modified 90.5 seconds after the reference date, gets
        // the key "/a/b.png|90.5|2048".
        const double seconds =
            double(item.modifiedAt->toMSecsSinceEpoch() - referenceDateMilliseconds()) / 1000.0;
        date = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    }
    return item.path + QLatin1Char('|') + date + QLatin1Char('|') +
           QString::number(item.sizeInBytes.value_or(0));
}

std::optional<QImage> ThumbnailCache::image(const QString& key) const
{
    // The lookup also marks the entry as recently used. The returned copy stays valid after the
    // entry is evicted.
    if (const QImage* found = m_images.object(key))
        return *found;
    return std::nullopt;
}

void ThumbnailCache::insert(const QString& key, const QImage& image)
{
    if (image.isNull())
        return;
    // QCache refuses (and deletes) an object dearer than the whole limit.
    m_images.insert(key, new QImage(image), qMax<qint64>(1, image.sizeInBytes()));
}

} // namespace Pallesk
