#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

class S3FileSystemProvider;

// The objects one server-side copy writes into its destination bucket, so that a copy cut short (cancelled,
// failed, or its server lost) takes back what it made: every key it wrote that was not there before it
// started. A key that was there is never removed (the copy replaced it, as copies onto existing keys do);
// when what was there could not be found out (no right to look), nothing is removed.
class S3CopiedObjects {
public:
    S3CopiedObjects(QString bucket, std::optional<QSet<QString>> keysBefore);

    // Notes a key before the request that writes it goes out: once sent, the server may complete it.
    void willWrite(const QString& key);
    [[nodiscard]] bool existedBefore(const QString& key) const
    {
        return !m_keysBefore || m_keysBefore->contains(key);
    }

    // Runs the copy. When it throws, the keys it made are deleted whatever the job's cancellation, and its
    // failure is rethrown; a cancelled copy whose keys can't all be deleted fails with
    // FileSystemProviderError::operationFailed for the destination instead, since it did leave a part behind.
    void run(S3FileSystemProvider& provider, const QString& destinationPath,
             const std::function<void()>& copy);

private:
    void removeMade(S3FileSystemProvider& provider) const;

    QString m_bucket;
    std::optional<QSet<QString>> m_keysBefore;
    QStringList m_madeKeys;
    QSet<QString> m_written;
};

} // namespace Pallesk
