#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Pallesk {

class S3FileSystemProvider;
struct LeftTemporary;

// The objects one server-side copy writes into its destination bucket, so that a copy cut short (cancelled,
// failed, or its server lost) takes back what it made: every key it wrote that was not there before it
// started. A key that was there is never removed (the copy replaced it, as copies onto existing keys do);
// when what was there could not be found out (no right to look), nothing is removed.
//
// A folder copy whose keys can't all be taken back (its server is gone) is remembered in LeftTemporaryStore
// as the range of keys it sent (those that were there before kept out), for the next connection to remove
// while they are still as the copy wrote them, and fails with PartialCopyError.
class S3CopiedObjects {
public:
    // folderKey: for a folder copy, the destination folder's key (its objects are folderKey + "/" + ...).
    S3CopiedObjects(QString bucket, std::optional<QSet<QString>> keysBefore,
                    std::optional<QString> folderKey = std::nullopt);

    // Notes a key before the request that writes it goes out: once sent, the server may complete it. Keys
    // of a folder copy come in listing order.
    void willWrite(const QString& key);
    [[nodiscard]] bool existedBefore(const QString& key) const
    {
        return !m_keysBefore || m_keysBefore->contains(key);
    }

    // Runs the copy. When it throws, the keys it made are deleted whatever the job's cancellation, and its
    // failure is rethrown; when they can't all be deleted, a folder copy is remembered as above and fails
    // with PartialCopyError, and a cancelled copy of one object fails with
    // FileSystemProviderError::operationFailed for the destination instead, since it did leave an object
    // behind.
    void run(S3FileSystemProvider& provider, const QString& destinationPath,
             const std::function<void()>& copy);

    // Seconds after a cut in which a request already sent may still complete on the server (the client's
    // idle time-out).
    static constexpr int serverWritesAfterCutSeconds = 60;

    // The record of what a cut folder copy left, or none for a copy that wrote nothing or may not look.
    [[nodiscard]] std::optional<LeftTemporary> leftRecord(const QString& providerID,
                                                          const QString& destinationPath) const;

private:
    void removeMade(S3FileSystemProvider& provider) const;

    QString m_bucket;
    std::optional<QSet<QString>> m_keysBefore;
    std::optional<QString> m_folderKey;
    QStringList m_madeKeys;
    QSet<QString> m_written;
    QString m_lastKey;
};

} // namespace Pallesk
