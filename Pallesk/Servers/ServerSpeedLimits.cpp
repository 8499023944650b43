/*
 * Hands transfers the shared limiters of the servers they touch and keeps those limiters at the
 * saved limits. A limiter is looked up by provider id and direction, created on first use and then
 * kept in the map. A change notification from the saved servers leads to refresh, which updates
 * the same objects that transfers already hold.
 */
#include "ServerSpeedLimits.h"

#include "NotificationCenter.h"
#include "SavedServerStore.h"

#include <QCoreApplication>

namespace Pallesk {

ServerSpeedLimits& ServerSpeedLimits::shared()
{
    // Parented to the application object, which deletes it; the first call therefore has to come
    // after that object is created.
    static ServerSpeedLimits* limits =
        new ServerSpeedLimits(SavedServerStore::shared(), QCoreApplication::instance());
    return *limits;
}

ServerSpeedLimits::ServerSpeedLimits(SavedServerStore& store, QObject* parent)
    : QObject(parent), m_store(store)
{
    NotificationCenter::shared().observe(Notifications::savedServersDidChange, this,
                                         [this](const Notification&) { refresh(); });
}

QList<std::shared_ptr<BandwidthLimiter>> ServerSpeedLimits::limiter(const TransferRequest& request)
{
    QList<std::shared_ptr<BandwidthLimiter>> limiters;
    if (!request.sourceProvider || !request.destinationProvider)
        return limiters;
    const QString source = request.sourceProvider->id();
    const QString destination = request.destinationProvider->id();
    if (source == destination)
        return limiters;
    if (auto download = limiterForProvider(source, Direction::download))
        limiters.append(std::move(download));
    if (auto upload = limiterForProvider(destination, Direction::upload))
        limiters.append(std::move(upload));
    return limiters;
}

std::shared_ptr<BandwidthLimiter> ServerSpeedLimits::limiterForProvider(const QString& providerID,
                                                                        Direction direction)
{
    const Key key{providerID, direction};
    if (const auto found = m_limitersByKey.constFind(key); found != m_limitersByKey.constEnd())
        return *found;
    // The miss is not recorded, so a server saved later is found at the next request.
    if (!m_store.serverForProviderID(providerID))
        return nullptr;
    auto limiter = std::make_shared<BandwidthLimiter>(currentLimit(key));
    m_limitersByKey.insert(key, limiter);
    return limiter;
}

std::optional<qint64> ServerSpeedLimits::currentLimit(const Key& key) const
{
    const auto server = m_store.serverForProviderID(key.providerID);
    // No server and a server without a limit give the same result, which is what lifts the limit
    // after a server is removed.
    if (!server)
        return std::nullopt;
    return key.direction == Direction::upload ? server->uploadLimitInBytesPerSecond
                                              : server->downloadLimitInBytesPerSecond;
}

void ServerSpeedLimits::refresh()
{
    // Limiters are changed in place, never replaced: a transfer holding the old pointer would not
    // notice a new object, and two transfers could then count against separate limits.
    for (auto it = m_limitersByKey.begin(); it != m_limitersByKey.end(); ++it) {
        const auto limit = currentLimit(it.key());
        if (it.value()->bytesPerSecond() != limit)
            it.value()->setBytesPerSecond(limit);
    }
}

} // namespace Pallesk
