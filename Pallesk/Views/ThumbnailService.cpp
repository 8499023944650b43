/*
 * Runs thumbnail requests as jobs on a small pool and brings each result back to the service,
 * which caches and announces it. m_pending maps a cache key to the token of the job in flight:
 * request adds the entry, finish removes it, and cancelAll cancels the tokens and empties the map.
 * The worker lambda touches neither the map nor the cache; it hands its image to finish through
 * Jobs::deliver.
 */
#include "ThumbnailService.h"

#include "Error.h"
#include "Jobs.h"
#include "ThumbnailCache.h"
#include "ThumbnailMaker.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace Pallesk {

ThumbnailService& ThumbnailService::shared()
{
    // The application owns the service, and the QPointer turns null when it is deleted, so a later
    // call never returns a dangling reference.
    static QPointer<ThumbnailService> service;
    if (!service)
        service = new ThumbnailService(QCoreApplication::instance());
    return *service;
}

ThumbnailService::ThumbnailService(QObject* parent) : QObject(parent), m_pool(this)
{
    // Decoding is processor work; two workers keep listings and the interface responsive.
    m_pool.setMaxThreadCount(2);
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ThumbnailService::cancelAll);
}

ThumbnailService::~ThumbnailService()
{
    // Cancelling first keeps the wait short, since running jobs stop at their next check.
    cancelAll();
    m_pool.waitForDone();
}

bool ThumbnailService::wants(const FileItem& item, bool providerIsLocal)
{
    // Pipes, sockets, devices and broken links (inode/ types) have no contents to picture.
    return providerIsLocal && !item.isFolder() &&
           !(item.contentType && item.contentType->startsWith(u"inode/"));
}

void ThumbnailService::request(const FileItem& item, bool providerIsLocal, qreal scale)
{
    if (!wants(item, providerIsLocal))
        return;
    const QString key = ThumbnailCache::key(item);
    if (ThumbnailCache::shared().contains(key) || m_pending.contains(key))
        return;
    const qreal ratio = scale > 0 ? scale : 1.0;
    // Rounded up so the image is not too small for the screen: a scale of 1.3 gives 83.2, hence 84
    // pixels.
    const int pixels = int(std::ceil(pointSize * ratio));
    CancellationToken token;
    m_pending.insert(key, token);
    QPointer<ThumbnailService> guard(this);
    const QString path = item.path;
    Jobs::startOnPool(m_pool, token, [guard, token, key, path, pixels, ratio] {
        QImage image;
        try {
            if (auto made = ThumbnailMaker::make(path, pixels)) {
                image = *made;
                image.setDevicePixelRatio(ratio);
            }
        } catch (const CancellationError&) {
            // No finish is needed here, because cancelAll drops the entry itself.
            return;
        } catch (const std::exception&) {
            // A file that cannot be read simply has no thumbnail.
        }
        if (guard)
            Jobs::deliver(guard.data(), [guard, key, path, token, image] {
                if (guard)
                    guard->finish(key, path, token, image);
            });
    });
}

void ThumbnailService::finish(const QString& key, const QString& path, const CancellationToken& token,
                              const QImage& image)
{
    // A request cancelled and asked again has a new token; only its own result ends it.
    const auto pending = m_pending.constFind(key);
    if (pending == m_pending.constEnd() || !(*pending == token))
        return;
    // Removed before the image is checked, so a file that gave no thumbnail can be requested
    // again.
    m_pending.erase(pending);
    if (token.isCancelled() || image.isNull())
        return;
    ThumbnailCache::shared().insert(key, image);
    Q_EMIT thumbnailReady(path, image);
}

bool ThumbnailService::isPending(const FileItem& item) const
{
    return m_pending.contains(ThumbnailCache::key(item));
}

void ThumbnailService::cancelAll()
{
    for (const CancellationToken& token : std::as_const(m_pending))
        token.cancel();
    m_pending.clear();
}

bool ThumbnailService::waitForIdle(int milliseconds)
{
    const bool done = m_pool.waitForDone(milliseconds);
    // Runs the calls already queued for this object, so that finished jobs can reach finish before
    // this returns.
    QCoreApplication::sendPostedEvents(this);
    return done;
}

} // namespace Pallesk
