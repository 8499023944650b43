#pragma once

#include "BandwidthLimiter.h"
#include "TransferRequest.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QObject>

#include <memory>

namespace Pallesk {

class SavedServerStore;

// The saved servers' speed limits as shared limiters: one per provider id and direction, so a limit caps the
// sum of every transfer with that server in that direction. A limiter is made on the first transfer that
// needs it (an unlimited one when the server has no limit, so a limit set later still reaches it) and follows
// every change of the saved servers at once, also while transfers run. Main thread only; the limiters
// themselves are shared with the transfer threads.
class ServerSpeedLimits : public QObject {
    Q_OBJECT
public:
    enum class Direction { download, upload };

    static ServerSpeedLimits& shared();
    explicit ServerSpeedLimits(SavedServerStore& store, QObject* parent = nullptr);

    // The limiters a transfer obeys: the source's download limiter, then the destination's upload limiter;
    // none inside one provider or for providers that no saved server is behind.
    [[nodiscard]] QList<std::shared_ptr<BandwidthLimiter>> limiter(const TransferRequest& request);
    [[nodiscard]] std::shared_ptr<BandwidthLimiter> limiterForProvider(const QString& providerID,
                                                                       Direction direction);
    // Brings every limiter to its saved server's current limit (unlimited once the server is gone).
    void refresh();

private:
    struct Key {
        QString providerID;
        Direction direction;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.providerID, static_cast<int>(key.direction));
        }
    };

    [[nodiscard]] std::optional<qint64> currentLimit(const Key& key) const;

    SavedServerStore& m_store;
    QHash<Key, std::shared_ptr<BandwidthLimiter>> m_limitersByKey;
};

} // namespace Pallesk
