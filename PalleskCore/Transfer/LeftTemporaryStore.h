#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace Pallesk {

class Defaults;
class FileSystemProvider;

// A temporary file a writer left on a server because it could not remove it (the connection was gone): the
// provider it lies on, its path, and the sizes it can have (what the server confirmed up to what was sent).
struct LeftTemporary {
    QString providerID;
    QString path;
    qint64 minimumSize = 0;
    qint64 maximumSize = 0;

    friend bool operator==(const LeftTemporary&, const LeftTemporary&) = default;

    // {"providerID", "path", "minimumSize", "maximumSize"}.
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing unless every key is present with its type, the sizes whole and in order.
    [[nodiscard]] static std::optional<LeftTemporary> fromJson(const QJsonObject& object);
};

// The temporary files that writers using hidden names (TransferHiddenName) left on servers, kept in the
// setting "LeftTemporaries" (a JSON array decoded record by record, at most maximumRecords, the oldest going
// first), so that the next connection to the server removes exactly them. Safe to use from any thread.
class LeftTemporaryStore {
public:
    static constexpr int maximumRecords = 500;

    // The store of the standard settings.
    static LeftTemporaryStore& shared();
    explicit LeftTemporaryStore(Defaults& defaults);

    // Remembers a temporary (a path remembered before is replaced).
    void remember(const LeftTemporary& temporary);
    [[nodiscard]] QList<LeftTemporary> records() const;

    // Removes the provider's remembered temporaries that are still there as they were left: a file (not a
    // folder or link) with a hidden name, whose size lies within the remembered sizes. Anything else at the
    // path is left alone. A record is forgotten once its item is removed, gone or no longer matches; it is
    // kept when the server could not be asked or refused the removal for a reason other than absence, for the
    // next connection. Stops at cancellation (CancellationError passes on), keeping what it did not reach.
    void removeLeftovers(FileSystemProvider& provider);

private:
    void save(const QList<LeftTemporary>& records);
    void forget(const QString& providerID, const QString& path);

    Defaults& m_defaults;
    mutable std::mutex m_mutex;
};

} // namespace Pallesk
